#include "kalvor/shell/UserViews.h"

CString g_strFirmenview;
CString g_strPersadrview;
CString g_strFirmenrest;
CString g_strPersTelefon;
CString g_strViewVertraege;
CString g_strViewKunde;
CString g_strViewProvision;

void SetUserViewNames(int uid)
{
    CString* names[kUserViewCount] = {&g_strFirmenview,   &g_strPersadrview, &g_strFirmenrest,    &g_strPersTelefon,
                                      &g_strViewVertraege, &g_strViewKunde,   &g_strViewProvision};
    for (int i = 0; i < kUserViewCount; ++i)
        *names[i] = uid < 0 ? CString() : UserViewName(kAllUserViews[i], uid);
}
