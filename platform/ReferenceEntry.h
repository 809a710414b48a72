#pragma once
// One entry of a reference list (an adviser, a kind of employment, a contract status, ...): its key and the
// text a list shows for it. The data services read lists of them and the drop-downs take them as they are,
// so the type sits below both.

#include <string>

struct SReferenzEintrag {
    int id = 0;
    std::string text{};
};
