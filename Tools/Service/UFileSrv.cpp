/*
 * Runs the folder-browse dialog. BrowseFlags turns a mode into the dialog's flags, and
 * BrowseForFolder sets the texts and wires a selection handler that shows the current path in the
 * control the mode picks. It can also centre the dialog on a given widget, and it checks the
 * chosen folder again after OK.
 */
#include "UFileSrv.h"

#include "UFolderBrowser.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace tv {

namespace {

bool FolderExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

void CentreOn(QWidget* dialog, QWidget* centreOn)
{
    const QRect r = centreOn->frameGeometry();
    // The +1 accounts for QRect's inclusive right and bottom edges; a rect from 0 to 99 gives a
    // centre of 50.
    const int cx = (r.left() + r.right() + 1) / 2;
    const int cy = (r.top() + r.bottom() + 1) / 2;
    const QSize size = dialog->frameGeometry().size();
    dialog->move(cx - size.width() / 2, cy - size.height() / 2);
}

} // namespace

unsigned BrowseFlags(int mode)
{
    switch (mode) {
    case BrowsePathAsTitle:
        return BIF_RETURNONLYFSDIRS;
    case BrowsePathInStatus:
        return BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
    case BrowsePathInEditBox:
        return BIF_RETURNONLYFSDIRS | BIF_EDITBOX;
    case BrowseResizable:
        return BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    default:
        // Any mode other than the four gets no flags at all.
        return 0;
    }
}

bool BrowseForFolder(std::string& folder, int mode, const std::string& caption, const std::string& title,
                     const std::string& okText, const std::string& cancelText, QWidget* centreOn)
{
    TFolderBrowser dialog(QApplication::activeWindow(), BrowseFlags(mode));
    dialog.Title()->setText(QString::fromStdString(title));
    if (!caption.empty()) dialog.setWindowTitle(QString::fromStdString(caption));
    if (!okText.empty()) dialog.OkButton()->setText(QString::fromStdString(okText));
    if (!cancelText.empty()) dialog.CancelButton()->setText(QString::fromStdString(cancelText));

    // The control that shows the chosen path; none shows it as status text.
    QLabel* titlePath = mode == BrowsePathAsTitle ? dialog.Title() : nullptr;
    QLineEdit* editPath = mode == BrowsePathInEditBox ? dialog.EditBox() : nullptr;
    // Every mode other than the title and edit-box modes, the resizable one included, sends the
    // path to the status text.
    auto showPath = [&](const QString& path) {
        if (titlePath != nullptr)
            titlePath->setText(path);
        else if (editPath != nullptr)
            editPath->setText(path);
        else
            dialog.SetStatusText(path);
    };
    dialog.OnSelectionChanged = [&] {
        const QString path = dialog.CurrentPath();
        if (FolderExists(path)) {
            showPath(path);
        } else {
            showPath(QString());
            dialog.OkButton()->setEnabled(false);
        }
    };
    dialog.SetSelection(QString::fromStdString(folder));
    if (centreOn != nullptr) {
        dialog.winId();  // the frame is known once the window exists
        CentreOn(&dialog, centreOn);
    }

    if (dialog.exec() != QDialog::Accepted) return false;
    const QString chosen = dialog.ChosenPath();
    // The folder is checked again after OK, since it may have been removed while the dialog was
    // open.
    if (!FolderExists(chosen)) return false;
    folder = chosen.toStdString();
    return true;
}

} // namespace tv
