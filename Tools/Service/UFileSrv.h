#pragma once
// The folder-browse dialog of the program.

#include <string>

class QWidget;

namespace tv {

// The modes of BrowseForFolder, by how the dialog shows the chosen path.
constexpr int BrowsePathAsTitle = 0;    // in place of the title
constexpr int BrowsePathInStatus = 1;   // in a status line
constexpr int BrowsePathInEditBox = 2;  // in an edit box
constexpr int BrowseResizable = 3;      // not at all; a folder can be made

// Shows the folder dialog over the active window and lets the user choose a
// folder, OK for folders only in the four modes above; other modes show no
// path and take any item. Non-empty texts replace the dialog's caption, OK and
// Cancel texts; title is the text above the tree. The dialog starts at
// folder (at the computer when empty) and is centred on centreOn when given.
// OK is disabled while the current item is no existing folder. True with
// folder set when the user chose a folder that still exists; otherwise
// false and folder unchanged. GUI thread only.
bool BrowseForFolder(std::string& folder, int mode, const std::string& caption, const std::string& title,
                     const std::string& okText, const std::string& cancelText, QWidget* centreOn);

// The dialog's flags for a mode.
unsigned BrowseFlags(int mode);

} // namespace tv
