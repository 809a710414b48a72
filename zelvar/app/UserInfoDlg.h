#pragma once
// CUserInfoDlg: the page "Allgemein" of a user window: his name, his group, whether he must change his
// password, and for a user created just now the initial password he logs in with the first time.
#include <QWidget>

class CZelvarDoc;

class CUserInfoDlg : public QWidget {
    Q_OBJECT
public:
    CUserInfoDlg(CZelvarDoc* doc, QWidget* parent);
};
