/*
 * Keeps two maps, request type to handler and page name to factory, filled by registration and
 * searched by Run and MakePage; a missing or empty entry leads to a placeholder.
 */
#include "kalvor/shell/WindowRegistry.h"

#include "kalvor/shell/KundenPage.h"
#include "kalvor/shell/Placeholders.h"

#include <map>
#include <utility>

namespace windowregistry {

namespace {

std::map<std::type_index, Handler>& WindowHandlers()
{
    // Built on first use, so even a registration during static initialisation finds the map.
    static std::map<std::type_index, Handler> handlers;
    return handlers;
}

} // namespace

void Register(std::type_index request, Handler handler)
{
    WindowHandlers()[request] = std::move(handler);
}

// values must point to the type request names; RegisterDialog's handler casts it unchecked.
int Run(std::type_index request, const void* values)
{
    const auto found = WindowHandlers().find(request);
    if (found != WindowHandlers().end() && found->second)
        return found->second(values);
    CPlaceholderDlg notice(QString(), nullptr);
    notice.DoModal();
    return kNotRegistered;
}

} // namespace windowregistry

namespace {

std::map<std::string, PageFactory>& PageFactories()
{
    static std::map<std::string, PageFactory> factories;
    return factories;
}

} // namespace

void RegisterPage(const std::string& name, PageFactory factory)
{
    PageFactories()[name] = std::move(factory);
}

std::unique_ptr<CKundenPage> MakePage(const std::string& name)
{
    const auto found = PageFactories().find(name);
    if (found != PageFactories().end() && found->second)
        if (std::unique_ptr<CKundenPage> page = found->second())
            return page;
    return MakePlaceholderPage(name);
}
