#pragma once
// CChildFrame: the window of one open user inside the main window. It owns its document and shows the
// user's display name as its title; it never gets smaller than 582 × 269 pixels.
#include <QMdiSubWindow>

#include <memory>

class CZelvarDoc;
class CZelvarView;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 582;
    static constexpr int kMinHeight = 269;

    // Takes the document, whose open or new request succeeded.
    explicit CChildFrame(std::unique_ptr<CZelvarDoc> doc, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CZelvarDoc* GetDocument() const { return m_doc.get(); }
    CZelvarView* GetActiveView() const { return m_view; }

private:
    std::unique_ptr<CZelvarDoc> m_doc;
    CZelvarView* m_view;
};
