#include "zelvar/app/NewPasswordDlg.h"

// A class of its own, so that Zelvar's windows and tests know the dialog by Zelvar's name.
CNewPasswordDlg::CNewPasswordDlg(QWidget* parent) : CPasswordEntryDlg(parent) {}
