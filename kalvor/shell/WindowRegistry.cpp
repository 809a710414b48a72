#include "kalvor/shell/WindowRegistry.h"

#include "kalvor/shell/Placeholders.h"

#include <map>
#include <utility>

namespace windowregistry {

namespace {

std::map<std::type_index, Handler>& Handlers()
{
    static std::map<std::type_index, Handler> handlers;
    return handlers;
}

} // namespace

void Register(std::type_index request, Handler handler)
{
    Handlers()[request] = std::move(handler);
}

int Run(std::type_index request, const void* values)
{
    const auto found = Handlers().find(request);
    if (found != Handlers().end() && found->second)
        return found->second(values);
    CPlaceholderDlg notice(QString(), nullptr);
    notice.DoModal();
    return kNotRegistered;
}

} // namespace windowregistry
