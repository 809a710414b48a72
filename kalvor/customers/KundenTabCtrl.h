#pragma once
// CKundenTabCtrl: the six tabs of the customer window, one page shown at a time. The tab control owns
// the six page objects for the window's whole life; it makes a page's window when its tab is chosen and
// takes it down when another tab is chosen. It carries the customer's ids from page to page, because the
// pages create the rows (customer, employer, relatives) that the others need. The pages "Verträge" and
// "Wiedervorlage" belong to other parts of the program: they come from the window registry's pages.
//
// Leaving a tab may be refused, and the first tab then stays chosen:
//  - "Kundendaten" of a customer not saved yet: the page validates and inserts the customer first; when
//    the user gave the customer up, "Es wurden keine Kundendaten angegeben, Bitte nachholen oder Maske
//    schliessen" is shown; when the insert fails, no other page starts with a customer that does not
//    exist. Of a saved customer: the page saves what was changed, and stays while the user corrects
//    what its checks refused or a failed save would lose.
//  - "Arbeitgeber": saves the employer when its check finds input; the employer id is taken in any case.
//  - "Angehörige": the relatives id is taken after its window is gone.
// When leaving a page finds the customer deleted at another workstation, no other page is shown: the
// window is about to close.
//
// Object names: "tabCtrl", its tab bar "tabBar", the area of the pages "display"; the message box
// "keineKundendatenBox".
#include "kalvor/customers/AngehoerigePage.h"
#include "kalvor/customers/ArbeitgeberPage.h"
#include "kalvor/shell/KundenPage.h"
#include "kalvor/customers/KundendatenPage.h"
#include "kalvor/customers/KundeninfoPage.h"

#include <QWidget>

#include <functional>
#include <memory>

class QTabBar;

class CKundenTabCtrl : public QWidget {
    Q_OBJECT
public:
    enum Tab { kKundendaten, kArbeitgeber, kAngehoerige, kVertraege, kWiedervorlage, kKundeninfo };

    explicit CKundenTabCtrl(QWidget* parent = nullptr);
    ~CKundenTabCtrl() override;

    // The six tabs with their texts.
    void InsertTabs();

    void SetPid(int pid) { m_nPid = pid; }
    // Stores the customer id and shows the customer data page.
    void SetKdId(int kdId);
    void SetAgId(int agId) { m_nAgId = agId; }
    void SetAnId(int anId) { m_nAnId = anId; }
    int GetKdId() const { return m_nKdId; }
    int GetPid() const { return m_nPid; }
    int GetAgId() const { return m_nAgId; }
    int GetAnId() const { return m_nAnId; }

    // The page objects while their windows exist, else null.
    CKundendatenPage* GetKundendatenPage();
    CArbeitgeberPage* GetArbeitgeberPage();
    // The page whose window is shown; null when none.
    CKundenPage* CurrentPage() const { return m_current; }
    QTabBar* TabBar() const { return m_tabBar; }

    // The creation of each page: its ids, its window in the display area, and it becomes the current
    // page. False when the window could not be made (then there is no current page).
    bool CreateKundendatenPage();
    bool CreateArbeitgeberPage();
    bool CreateAngehoerigePage();
    bool CreateVertraegePage();
    bool CreateWiedervorlagePage();
    bool CreateKundeninfoPage();
    // Shows the current page over the display area again.
    void RepositionPage();
    // Takes down the current page's window as leaving its tab does, without the checks that may refuse
    // it: the customer window closes, and its document has had the pages save.
    void CloseCurrentPage();
    // Whether a page's save found the customer deleted at another workstation.
    bool KundeGone() const;
    // The customer is gone: the pages write nothing any more, and the current page's window goes.
    void DiscardPages();

    // Called after the customer data page inserted a new customer.
    std::function<void()> onKundeAngelegt;

private:
    void OnSelChange(int index);
    // The steps of leaving the current page; false keeps the first tab.
    bool LeaveKundendaten();
    void DestroyCurrentPage();
    bool Show(CKundenPage& page);
    void SelectFirstTab();

    QTabBar* m_tabBar;
    QWidget* m_display;

    int m_nAnId = -1;
    CKundendatenPage m_kundendaten;
    CArbeitgeberPage m_arbeitgeber;
    CAngehoerigePage m_angehoerige;
    std::unique_ptr<CKundenPage> m_vertraege;
    std::unique_ptr<CKundenPage> m_wiedervorlage;
    CKundeninfoPage m_kundeninfo;
    int m_nKdId = -1;
    int m_nAgId = -1;
    int m_nPid = -1;
    CKundenPage* m_current = nullptr;
    bool m_bReselecting = false;
};
