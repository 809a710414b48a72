/*
 * Sets the global view names for a user; a negative uid empties them.
 */
#include "kalvor/shell/UserViews.h"

void SetUserViewNames(int uid)
{
    // Same order as kAllUserViews: one index pairs them.
    CString* names[kUserViewCount] = {&g_strFirmenview,   &g_strPersadrview, &g_strFirmenrest,    &g_strPersTelefon,
                                      &g_strViewVertraege, &g_strViewKunde,   &g_strViewProvision};
    for (int i = 0; i < kUserViewCount; ++i)
        *names[i] = uid < 0 ? CString() : UserViewName(kAllUserViews[i], uid);
}
