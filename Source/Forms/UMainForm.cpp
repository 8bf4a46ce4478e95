/*
 * The store program's main window: it builds the actions, the menus, the entry panel, the goods
 * grid, the grid of the current goods' movements and the status bar, and passes the user's
 * commands to the store object. When the goods grid's cell changes, ShowCurrentGoods fills the
 * panel from the goods table's current record and narrows the movements grid to that goods' key
 * range. Every command runs through Guard, so an exception reaches the application's exception
 * handler. SetMode decides which actions, edits and shortcuts are live before it tells the store
 * the new mode. InitForm needs its steps in order, and SaveLayout keeps the window's bounds and
 * column widths when the window closes.
 */
#include "UMainForm.h"

#include "UBoxFont.h"

#include "UAboutForm.h"
#include "UAppSelect.h"
#include "UCodePage.h"
#include "UContacts.h"
#include "UDataGrid.h"
#include "UDateTime.h"
#include "UEntryPanel.h"
#include "UException.h"
#include "UExceptHandler.h"
#include "UEximRep.h"
#include "UFileSrv.h"
#include "UFilteredDataGrid.h"
#include "UFormPassChange.h"
#include "UFormStat.h"
#include "UGradient.h"
#include "UInOut.h"
#include "UKeyboard.h"
#include "UMainActions.h"
#include "UMainColumns.h"
#include "UMainKeyboard.h"
#include "UMainModes.h"
#include "UMessageBoxForm.h"
#include "UMessages.h"
#include "UMoneyEdit.h"
#include "UNbLabel.h"
#include "UPadKeys.h"
#include "UPrint.h"
#include "UProgFolder.h"
#include "UProgOptions.h"
#include "UQtText.h"
#include "UQtLanguage.h"
#include "UStatusPanels.h"
#include "UStoreFields.h"
#include "UStoreMessages.h"
#include "UTextConst.h"
#include "UTopWindows.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QRawFont>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTimer>

#include <algorithm>
#include <filesystem>

namespace tv {

// The one main window, or null. The constructor sets it, and the destructor clears it only while
// it still points at that window.
TMainFormStore* MainFormStore = nullptr;

namespace {

// The edit's text without the white space around it.
std::string TypedText(const QLineEdit* edit) { return TrimUnicodeSpace(edit->text().toStdString()); }

// TypedText; an edit that still shows the field's text gives that text
// untouched, so its bytes stay as they are.
std::string EditedText(const QLineEdit* edit, const TField& field)
{
    // The field's text is read once and serves both as the thing compared and as the result, so an
    // unchanged edit returns exactly these bytes.
    const std::string shown = field.GetText();
    return edit->text() == QString::fromStdString(shown) ? shown : TypedText(edit);
}

// The goods grid stands right of the entry panel; the movements grid is as
// wide as the panel's wide edits, and may take up to WideEditSpare pixels
// more of the panel's free room on its right. No grid draws below
// SmallestGridPixels.
constexpr int GridStoreLeft = 270;
// The movements grid's base width and spare room come from the entry panel's wide-edit constants,
// so the grid lines up with the edits above and below it.
constexpr int GridMovesWidth = WideEditWidth;
constexpr int GridMovesSpare = WideEditSpare;
constexpr int SmallestGridPixels = 10;

// Shortcuts that SetMode moves between actions: Esc, Delete, and the keypad plus and minus (keypad
// modifier included).
const QKeySequence KeyEsc(Qt::Key_Escape);
const QKeySequence KeyDel(Qt::Key_Delete);
const QKeySequence KeyPadPlus(Qt::KeypadModifier | Qt::Key_Plus);
const QKeySequence KeyPadMinus(Qt::KeypadModifier | Qt::Key_Minus);

} // namespace

TMainFormStore::TMainFormStore(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName("TMainFormStore");
    MainFormStore = this;
    InitForm();
    // The top-window helper is built after InitForm, so it takes the title InitForm left.
    // AnswerInstanceMessage receives the messages that reach this instance.
    FTopWindow =
        std::make_unique<TTopWindow>("TMainFormStore", windowTitle().toStdString(), this, AnswerInstanceMessage);
}

TMainFormStore::~TMainFormStore()
{
    // The in/out manager holds callbacks that capture this window (BeginWork, EndWork and the
    // error handler), so it is released first, while the rest of the window still stands.
    FInOutManager.reset();
    if (MainFormStore == this) MainFormStore = nullptr;
}

void TMainFormStore::InitForm()
{
    // FActive stays false until the first ActivationChange event sets it from isActiveWindow.
    FActive = false;
    QFont f = font();
    // The window's font is fixed at 11 pixels. GridFont derives the grids' and edits' face from
    // it.
    f.setPixelSize(11);
    setFont(f);
    // The central widget calls back to paint the entry panel's backdrop and to lay the children
    // out again.
    Client = new TMainClient(
        this, [this](QPainter& p) { PaintPanel(p); }, [this] { PlaceAnchored(); });
    Client->setObjectName("Client");
    setCentralWidget(Client);
    setMinimumSize(MainMinWidth, MainMinHeight);
    resize(MainMinWidth, MainMinHeight);

    // CreateActions fills the Act* members that CreateMenus then places, so it must run first.
    // RestoreBounds runs after the minimum size is set, because it checks stored sizes against
    // that minimum.
    CreateActions();
    CreateMenus();
    RestoreBounds();

    // Five status panels with their starting widths and alignments. FitStatusPanels later gives
    // the mode panel whatever the others leave.
    StatusBar = new TStatusPanels(Client, {{280, Qt::AlignLeft, {}},
                                           {40, Qt::AlignHCenter, {}},
                                           {300, Qt::AlignHCenter, {}},
                                           {30, Qt::AlignHCenter, {}},
                                           {20, Qt::AlignLeft, {}}});
    StatusBar->setObjectName("StatusBar");
    StatusBar->TakeWorkHints();
    FKeyboard = new TMainKeyboard(this, StatusBar);
    // The edits come before the in/out manager and the grids. CreateGrids reads the panel's wide
    // width and sets the tab order through its edits.
    CreateEdits();
    // The manager fills the Export, Import and Report menus made in CreateMenus. It wraps its work
    // in BeginWork and EndWork, which lock the grids and show a busy cursor for the duration.
    FInOutManager = std::make_unique<TInOutManager>(
        this, MenuExport, MenuImport, MenuReport, RegisteredInOuts(), [this] { BeginWork(); },
        [this] { EndWork(); });
    FInOutManager->SetErrorHandler(
        [this](std::exception_ptr e) { ExceptHandler.ApplicationException(this, e); });
    // The clock gets its text before FitStatusPanels runs, because that method sizes the clock
    // panel from the text it shows.
    ShowClock();
    CreateGrids();
    // PlaceAnchored returns early until GridStore and StatusBar both exist. Here they do, so this
    // is the first full layout.
    PlaceAnchored();
    FitStatusPanels();
    ShowCurrentGoods();

    // SetMode touches the grids, the actions, the panel and the in/out manager, so it waits until
    // all of them exist.
    SetMode(smBrowse);
    ShowKeyboardLanguage();
    ShowNumLock();
    // TakeLanguage sets the Qt translations and the language check marks. ApplyLanguage, a few
    // steps later, then sets every caption in that language.
    TakeLanguage(ProgOptions().GetLanguage());
    ApplyNotebookMode();
    ActAutogen->setChecked(ProgOptions().GetAutogenEnabled());
    ApplyLanguage();

    // A one-second timer keeps the status bar's clock current.
    Timer = new QTimer(this);
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, [this] { ShowClock(); });
    Timer->start();
    // The pad-keys object is parented to the window, which owns it from here on.
    new TPadKeys(this);
    UpdateLabelColors();
    // The message-box form may not exist, so it is told about the main window only when it does.
    if (FormMessageBox) FormMessageBox->SetMainForm(this);
}

void TMainFormStore::CreateActions()
{
    // Each row of the actions table gives one action its object name, keys, checkability and
    // optional work. The pointer-to-member at the end stores the new action in its Act* field.
    for (const TMainAction& row : MainActions()) {
        QAction* act = new QAction(this);
        act->setObjectName(row.Name);
        if (!row.Keys.isEmpty()) act->setShortcuts(row.Keys);
        act->setCheckable(row.Checkable);
        addAction(act);
        // The work runs inside Guard, so an exception raised by a menu command or shortcut goes to
        // the exception handler and does not leave the slot.
        if (row.Work)
            connect(act, &QAction::triggered, this, [this, work = row.Work] { Guard([this, work] { work(*this); }); });
        this->*row.Member = act;
    }
    // The price action exists and is placed in the Report menu, but it stays hidden.
    ActPrice->setVisible(false);
}

void TMainFormStore::OnChosenEdit(void (*op)(QLineEdit* edit, TMoneyEdit* money))
{
    // The target is the focused line edit if there is one. Otherwise it is the edit whose context
    // menu was last opened.
    QLineEdit* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!edit) edit = FPopupEdit;
    // FPopupEdit is cleared on every call, so a later command cannot reach an edit whose popup was
    // already used. The money pointer is null when the edit is not a TMoneyEdit.
    FPopupEdit = nullptr;
    if (edit) op(edit, qobject_cast<TMoneyEdit*>(edit));
}

void TMainFormStore::CreateMenus()
{
    // The two helpers differ only in where the menu hangs: under a parent menu or on the menu bar.
    // Both give the menu and its action object names (the action's ends in "Item"), and both leave
    // the text empty.
    auto menu = [](QMenu* parent, const char* name) {
        QMenu* m = parent->addMenu(QString());
        m->setObjectName(name);
        m->menuAction()->setObjectName(QString(name) + "Item");
        return m;
    };
    auto top = [this](const char* name) {
        QMenu* m = menuBar()->addMenu(QString());
        m->setObjectName(name);
        m->menuAction()->setObjectName(QString(name) + "Item");
        return m;
    };
    MenuFile = top("MenuFile");
    MenuExport = menu(MenuFile, "MenuExport");
    MenuImport = menu(MenuFile, "MenuImport");
    MenuFile->addActions({ActSaveAs, ActRestoreBase});
    MenuFile->addSeparator();
    MenuFile->addActions({ActChangePass, ActPrinter, ActNotebook, ActAutogen});
    MenuLang = menu(MenuFile, "MenuLang");
    MenuLang->addActions({ActSelectEngLang, ActSelectRusLang, ActSelectUkrLang});
    MenuFile->addSeparator();
    MenuFile->addAction(ActExit);

    // The Product menu and the grid popup get the very same QAction objects. Enabling or
    // relabelling an action in SetMode or ApplyLanguage therefore shows in both.
    auto productItems = [this](QMenu* m) {
        m->addActions({ActInsert, ActEdit, ActDelete});
        m->addSeparator();
        m->addActions({ActAdd, ActDed});
        m->addSeparator();
        m->addActions({ActSort, ActSearch, ActSearchEnd});
        m->addSeparator();
        m->addActions({ActPost, ActCancel});
    };
    MenuProduct = top("MenuProduct");
    productItems(MenuProduct);
    MenuReport = top("MenuReport");
    MenuReport->addAction(ActPrice);
    MenuReport->addSeparator();
    MenuReport->addAction(ActStat);
    MenuHelp = top("MenuHelp");
    MenuHelp->addActions({ActHelp, ActAbout});

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName("PopupMenu");
    productItems(PopupMenu);
    PopupMenuEdit = new QMenu(this);
    PopupMenuEdit->setObjectName("PopupMenuEdit");
    PopupMenuEdit->addAction(ActEditUndo);
    PopupMenuEdit->addSeparator();
    PopupMenuEdit->addActions({ActEditCut, ActEditCopy, ActEditPaste, ActEditDelete});
    PopupMenuEdit->addSeparator();
    PopupMenuEdit->addAction(ActEditSelectAll);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu->popup(mapToGlobal(pos)); });
}

void TMainFormStore::RestoreBounds()
{
    TProgOptions& o = ProgOptions();
    const int w = o.GetWidth();
    const int h = o.GetHeight();
    // A stored size is taken only when both sides reach the minimum. A first start, with width 0
    // stored, falls through to centring the window at its present size.
    if (w >= MainMinWidth && h >= MainMinHeight) {
        setGeometry(o.GetLeft(), o.GetTop(), w, h);
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen the window's own size stands in for the screen's, and the move then
    // lands at 0,0. On a 1920×1080 screen, each half-size is subtracted from the screen's
    // half-size on its own.
    const QSize s = screen ? screen->size() : QSize(width(), height());
    move(s.width() / 2 - width() / 2, s.height() / 2 - height() / 2);
}

void TMainFormStore::SaveLayout()
{
    TProgOptions& o = ProgOptions();
    const QRect g = geometry();
    o.SetLeft(g.left());
    o.SetTop(g.top());
    // A nonzero stored width also marks later starts as not first starts. CreateGrids checks
    // GetWidth() == 0 to decide whether to compute first-start column widths.
    o.SetWidth(g.width());
    o.SetHeight(g.height());
    SaveColumnWidths(*GridStore, GoodsColumns(Store.Goods()), o);
    SaveColumnWidths(*GridMoves, MovesColumns(Store.Moves()), o);
    // The Num Lock state the keyboard helper changed is put back when the layout is saved.
    RestoreNumLock();
}

namespace {

bool Upright(const QRawFont& face)
{
    const QString style = face.styleName();
    // A face counts as upright when its style name contains neither "Italic" nor "Oblique", in any
    // letter case.
    return !style.contains("Italic", Qt::CaseInsensitive) && !style.contains("Oblique", Qt::CaseInsensitive);
}

// The window's family is about a sixth wider in digits than the face the
// column widths were made for; a condensed face of the same family brings
// dates and amounts back into them. Only a face the machine has and draws
// upright is taken: a condensed stretch alone can be answered with an
// oblique file. Without such a face the window's face is drawn narrower,
// the same file; failing that the window's font stays.
QFont GridFont(const QFont& Base)
{
    const QRawFont window = QRawFont::fromFont(Base);
    const QString family = window.familyName();
    for (const char* kind : {" Condensed", " Narrow"}) {
        QFont f = Base;
        // The candidate name comes first, with the base font's families after it as fallback. The
        // face is accepted only if the resolved family is exactly the candidate, so a fallback
        // match is turned down. For family F the names tried are "F Condensed", then "F Narrow".
        f.setFamilies(QStringList{family + kind} + Base.families());
        const QRawFont drawn = QRawFont::fromFont(f);
        if (drawn.familyName() == family + kind && Upright(drawn)) return f;
    }
    // The stretched face keeps only the window's own family and style name. It is accepted only if
    // the window's face is upright and the resolved face keeps both the family and the style name.
    QFont narrower = Base;
    narrower.setFamilies({family});
    narrower.setStyleName(window.styleName());
    narrower.setStretch(QFont::SemiCondensed);
    const QRawFont drawn = QRawFont::fromFont(narrower);
    if (Upright(window) && drawn.familyName() == family && drawn.styleName() == window.styleName())
        return narrower;
    return Base;
}

} // namespace

void TMainFormStore::CreateEdits()
{
    // The longest amounts fit the narrow edits in the grids' face.
    Panel = new TEntryPanel(Client, GridFont(font()));
    // Each edit's context menu records that edit in FPopupEdit before it opens, so the edit
    // actions in OnChosenEdit reach it even after the menu has taken the focus.
    for (TLocalDbEdit* edit : Panel->Edits()) {
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(edit, &QWidget::customContextMenuRequested, this,
                [this, edit](const QPoint& pos) {
                    FPopupEdit = edit;
                    PopupMenuEdit->popup(edit->mapToGlobal(pos));
                });
    }
    // Enter in the code, cost, weight and pack-count edits switches the keyboard helper to numeric
    // entry. Enter in the name and note edits switches it to text entry.
    for (TLocalDbEdit* e : {Panel->EditCode, Panel->EditCost, Panel->EditWeight, Panel->EditPCount})
        connect(e, &TLocalDbEdit::OnEnter, this, [this] { EditEnter(true); });
    for (TLocalDbEdit* e : {Panel->EditName, Panel->EditNote})
        connect(e, &TLocalDbEdit::OnEnter, this, [this] { EditEnter(false); });
}

void TMainFormStore::CreateGrids()
{
    TTableStore& g = Store.Goods();
    TProgOptions& o = ProgOptions();
    const QFont cells = GridFont(font());
    const TMainColumns goods = GoodsColumns(g);
    // The columns table is built once and used both to create the grid and, on a first start, to
    // size its columns.
    GridStore = new TDataGrid(Client, MakeGridColumns(goods, g, o), &g);
    GridStore->setObjectName("GridStore");
    GridStore->setFont(cells);
    // Stored widths come back as they were left.
    const bool firstStart = o.GetWidth() == 0;
    // On a first start the goods grid's columns share the window's width minus the panel's width.
    // Otherwise the widths MakeGridColumns read from the options stay.
    if (firstStart) GridStore->SetColumnWidths(FirstColumnWidths(*GridStore, width() - GridStoreLeft, goods));
    GridStore->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GridStore, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu->popup(GridStore->viewport()->mapToGlobal(pos)); });
    // Key presses and the search signals drive the mode. Starting a search enters smSearch, ending
    // it returns to smBrowse, and each change of the search text runs the lookup.
    connect(GridStore, &TDataGrid::OnKeyPress, this, [this](QString& key) { GridStoreKeyPress(key); });
    connect(GridStore, &TDataGrid::OnSelectCell, this,
            [this](int col, int row, bool& can) { GridStoreSelectCell(col, row, can); });
    connect(GridStore, &TDataGrid::OnSearchBegin, this, [this](const std::string&) { SetMode(smSearch); });
    connect(GridStore, &TDataGrid::OnSearchEnd, this, [this](const std::string&) { SetMode(smBrowse); });
    connect(GridStore, &TDataGrid::OnSearchChange, this,
            [this](const std::string& text) { GridStoreSearchText(text); });
    connect(GridStore, &TDataGrid::OnEnter, this, [this] { SetNumLockForColumn(GridStore->Col()); });

    TTableMoves& m = Store.Moves();
    const TMainColumns moves = MovesColumns(m);
    GridMoves = new TFilteredDataGrid(Client, MakeGridColumns(moves, m, o), &m);
    GridMoves->setObjectName("GridMoves");
    // The movements grid is as narrow as the entry panel's edits: its face
    // takes the largest size, down to the grids' smallest, at which every
    // column holds its values and its caption in any language, the
    // direction too, in that width and the panel's free room beside it;
    // the grid takes from that room what its face needs.
    const QStringList directions{DirectionTexts[0], DirectionTexts[1]};
    const int room = GridMoves->SectionsRoom(GridMovesWidth);
    auto needs = [&](const QFont& f) { return FirstStartRoom(f, moves, directions); };
    QFont face = LargestFittingFont(cells, [&](const QFont& f) { return needs(f) <= room + GridMovesSpare; });
    // Below the smallest size the face is raised to 10 pixels, or to the cells' own size if that
    // is smaller, even when it then overflows the room.
    if (face.pixelSize() < SmallestGridPixels) face.setPixelSize(std::min(SmallestGridPixels, cells.pixelSize()));
    // The extra width is needs minus room, kept between 0 and the spare. With room 300 and spare
    // 40, needs of 290 add nothing, 320 add 20, and 360 add at most 40.
    FGridMovesWidth = GridMovesWidth + std::clamp(needs(face) - room, 0, GridMovesSpare);
    // The grid and the wide edits above and below it stand as wide as the
    // widest of them needs.
    FGridMovesWidth = std::max(FGridMovesWidth, Panel->WideWidth());
    // The panel's wide edits take the final width too, so the edits above and below and the grid
    // stay flush.
    Panel->SetWideWidth(FGridMovesWidth);
    GridMoves->setFont(face);
    // First-start widths for the movements grid use the width it was actually given, not the
    // window's.
    if (firstStart) GridMoves->SetColumnWidths(FirstColumnWidths(*GridMoves, FGridMovesWidth, moves));
    connect(GridMoves, &TDataGrid::OnSelectCell, this,
            [this](int col, int row, bool& can) { GridMovesSelectCell(col, row, can); });

    // Tab runs from the goods grid through the code, name, cost, weight and pack-count edits to
    // the movements grid, then to the note edit.
    setTabOrder(GridStore, Panel->EditCode);
    setTabOrder(Panel->EditCode, Panel->EditName);
    setTabOrder(Panel->EditName, Panel->EditCost);
    setTabOrder(Panel->EditCost, Panel->EditWeight);
    setTabOrder(Panel->EditWeight, Panel->EditPCount);
    setTabOrder(Panel->EditPCount, GridMoves);
    setTabOrder(GridMoves, Panel->EditNote);
    GridStore->setFocus();
}

void TMainFormStore::PlaceAnchored()
{
    if (!GridStore || !StatusBar) return;
    const int cw = Client->width();
    const int ch = Client->height();
    // The status bar is a 19-pixel strip across the bottom of the client area. The goods grid
    // stops above it.
    const int statusHeight = 19;
    StatusBar->setGeometry(0, ch - statusHeight, cw, statusHeight);
    // The panel runs the full client height at the left, GridStoreLeft wide. The goods grid fills
    // everything to its right.
    Panel->setGeometry(0, 0, GridStoreLeft, ch);
    Panel->Place(true);
    Panel->SetPanelEdge(GridStore);
    GridStore->setGeometry(GridStoreLeft, 0, std::max(0, cw - GridStoreLeft), std::max(0, ch - statusHeight));
    const QLabel* moves = Panel->LbMoves;
    // The movements grid sits one pixel below the LbMoves label and ends two pixels above
    // LbMoveNote. With LbMoves at y 100 and height 15, and LbMoveNote at y 300, the grid's top is
    // 116 and its height 183.
    const int movesTop = moves->y() + moves->height() + 1;
    GridMoves->setGeometry(moves->x() - 1, movesTop, FGridMovesWidth,
                           std::max(0, Panel->LbMoveNote->y() - moves->y() - moves->height() - 2));
    FitStatusPanels();
}

void TMainFormStore::PaintPanel(QPainter& painter)
{
    // The panel's backdrop reaches to the goods grid's left edge. Before the grid exists it
    // reaches to GridStoreLeft.
    const int right = GridStore ? GridStore->x() : GridStoreLeft;
    PaintEntryPanel(painter, FActive, right, Client->height());
    if (Panel) Panel->SetActive(FActive);
}

// ---- the current goods ----

void TMainFormStore::ShowCurrentGoods()
{
    TTableStore& g = Store.Goods();
    // An empty goods table leaves nothing to show, so the edits are cleared and the movements
    // filter goes to goods id 0.
    if (g.RecordCount() == 0) {
        ClearEdits();
        return;
    }
    Panel->ShowGoods(g);
    ShowMoves(g.ID.GetValue());
}

void TMainFormStore::ShowMoves(int32_t goodsId)
{
    TTableMoves& m = Store.Moves();
    // The next goods after the largest id cannot be named; its key range
    // then runs to the end.
    const int32_t high = goodsId == INT32_MAX ? goodsId : goodsId + 1;
    // The filter runs over the IndSD index, from the goods' low key up to the next goods' low key.
    // The grid then moves to its last filtered row.
    GridMoves->SetFilter(m.IndSD.get(), TTableMoves::GoodsLowKey(goodsId), TTableMoves::GoodsLowKey(high));
    GridMoves->SetRow(GridMoves->RowCount() - 1);
}

void TMainFormStore::ClearEdits()
{
    Panel->Clear();
    ShowMoves(0);
    // The note edit is emptied last, after the movements filter has changed.
    Panel->EditNote->setText(QString());
}

void TMainFormStore::GridMovesSelectCell(int, int, bool&)
{
    TTableMoves& m = Store.Moves();
    // With no movement rows in the filter the note is empty. Otherwise it comes from the current
    // movement record. Setting the text only when it differs avoids needless edits.
    const QString note = GridMoves->FilterCount() > 0 ? ToQ(m.Note.GetText()) : QString();
    if (Panel->EditNote->text() != note) Panel->EditNote->setText(note);
}

void TMainFormStore::GridStoreSelectCell(int col, int row, bool&)
{
    // The signal carries the target cell while Col() and Row() still give the present one. A move
    // to another column in the same row only switches the Num Lock rule. A row change, or a click
    // on the same column, reloads the panel.
    if (col != GridStore->Col()) SetNumLockForColumn(col);
    if (col == GridStore->Col() || row != GridStore->Row()) ShowCurrentGoods();
}

void TMainFormStore::GridStoreKeyPress(QString& key)
{
    if (GridStore->Col() != GoodsColumn(Store.Goods().Code)) return;
    // In the code column only single digits and backspace (character 8) get through. Any other key
    // is cleared and does nothing. Other columns pass every key.
    if (key.size() == 1 && ((key[0] >= '0' && key[0] <= '9') || key[0] == QChar(8))) return;
    key.clear();
}

void TMainFormStore::GridStoreSearchText(const std::string& text)
{
    const std::string& name = TextTable.ModeNames[smSearch];
    // The mode panel shows the search mode's name, followed by the typed text in quotes when there
    // is any.
    StatusBar->SetText(mpMode, ToQ(text.empty() ? name : name + "  \"" + text + "\""));
    // A search runs only in the name or code column. In any other column only the status text
    // changes.
    if (GridStore->Col() == GoodsColumn(Store.Goods().Name))
        Store.FindByName(text);
    else if (GridStore->Col() == GoodsColumn(Store.Goods().Code))
        Store.FindByCode(text);
    else
        return;
    // The found goods may take the row number the grid stands on already,
    // and then no cell change shows it.
    ShowCurrentGoods();
}

// The grid's column index includes the fixed columns. Subtracting them gives the data column that
// SortByColumn expects.
void TMainFormStore::SortByColumn() { GridStore->SortByColumn(GridStore->Col() - GridStore->FixedCols()); }

void TMainFormStore::SearchGoods()
{
    const int code = GoodsColumn(Store.Goods().Code);
    // A search runs only over code or name. From any other column the grid moves to the code
    // column first.
    if (GridStore->Col() != code && GridStore->Col() != GoodsColumn(Store.Goods().Name)) GridStore->SetCol(code);
    if (GridStore->isEnabled() && GridStore->isVisible()) GridStore->setFocus();
    GridStore->SearchCurrentColumn();
    // In enhanced mode, a search outside the code column takes the keypad plus and minus away from
    // Add and Deduct.
    if (ProgOptions().GetEnhanced() && GridStore->Col() != code) SetPadShortcuts(false);
}

// ---- modes ----

void TMainFormStore::SetMode(TStoreMode mode)
{
    // Disabling the focused grid moves the focus; what that sets off must
    // not change the mode under way.
    if (FSettingMode) return;
    // A search running into another mode ends first, through its own
    // change to browsing.
    if (mode != smSearch && GridStore->Searching()) GridStore->CancelSearch();
    // TDone clears FSettingMode when the method leaves, also when it leaves by an exception, so a
    // throwing step cannot leave every later SetMode call ignored.
    FSettingMode = true;
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done{FSettingMode};
    const bool notEmpty = Store.Goods().RecordCount() > 0;
    // The rules depend on whether any goods exist, so actions that need a current goods can be
    // disabled while the table is empty.
    const TModeRules r = ModeRules(mode, notEmpty);
    GridStore->setEnabled(r.Grids);
    GridMoves->setEnabled(r.Grids);
    ActInsert->setEnabled(r.Insert);
    for (QAction* a : {ActEdit, ActDelete, ActAdd, ActDed}) a->setEnabled(r.GoodsActions);
    ActSort->setEnabled(r.Sort);
    ActSearch->setEnabled(r.Search);
    ActSearch->setVisible(r.SearchVisible);
    ActPost->setEnabled(r.PostCancel);
    ActCancel->setEnabled(r.PostCancel);
    ActSearchEnd->setEnabled(r.SearchEnd);
    ActSearchEnd->setVisible(r.SearchEnd);
    for (QAction* a : {ActStat, ActSaveAs, ActRestoreBase}) a->setEnabled(r.Work);
    // Export, import and report entries follow the same Work rule as statistics, Save As and
    // Restore.
    if (r.Work)
        FInOutManager->EnableAll();
    else
        FInOutManager->DisableAll();
    Panel->SetWritable(r.Writable);
    Panel->ShowSign(r.Plus);

    const TModeKeys k = ModeKeys(mode);
    // Set gives the action the key, Clear takes every shortcut away, and Keep leaves the action as
    // it is. This lets one key such as Esc move between Cancel, SearchEnd and Exit from mode to
    // mode.
    auto key = [](QAction* act, TKeyRule rule, const QKeySequence& seq) {
        if (rule == TKeyRule::Set)
            act->setShortcut(seq);
        else if (rule == TKeyRule::Clear)
            act->setShortcut(QKeySequence());
    };
    key(ActCancel, k.Cancel, KeyEsc);
    key(ActSearchEnd, k.SearchEnd, KeyEsc);
    key(ActExit, k.Exit, KeyEsc);
    key(ActDelete, k.Delete, KeyDel);
    // Only enhanced mode uses keypad shortcuts. A rule of Keep leaves them unchanged.
    if (ProgOptions().GetEnhanced() && k.PadKeys != TKeyRule::Keep) SetPadShortcuts(k.PadKeys == TKeyRule::Set);

    // The store hears of the new mode only after every control matches it. The mode name then goes
    // to the status bar.
    Store.SetMode(mode);
    StatusBar->SetText(mpMode, ToQ(TextTable.ModeNames[mode]));
}

void TMainFormStore::SetPadShortcuts(bool pad)
{
    // The keypad key comes before the function key, so shortcut() returns the keypad key whenever
    // it is set. Assigning only when the list differs skips needless shortcut changes.
    auto set = [pad](QAction* act, const QKeySequence& padKey, const QKeySequence& fKey) {
        QList<QKeySequence> keys;
        if (pad) keys << padKey;
        keys << fKey;
        if (act->shortcuts() != keys) act->setShortcuts(keys);
    };
    set(ActAdd, KeyPadPlus, QKeySequence(Qt::Key_F12));
    set(ActDed, KeyPadMinus, QKeySequence(Qt::Key_F11));
    ShowPadKeyNames();
}

void TMainFormStore::ShowPadKeyNames()
{
    // Menus show the text after a tab in place of the shortcut's own name.
    for (QAction* act : {ActAdd, ActDed}) {
        // The name follows the action's primary shortcut. The caption is the text before any tab,
        // so renaming never stacks tabs. For caption "Add" and name N the text becomes "Add\tN";
        // with an empty name it is just "Add".
        const QString name = PadKeyName(act->shortcut());
        const QString caption = act->text().section('\t', 0, 0);
        const QString text = name.isEmpty() ? caption : caption + '\t' + name;
        if (act->text() != text) act->setText(text);
    }
}

// ---- flows ----

void TMainFormStore::StartInsert()
{
    SetMode(smInsert);
    // The mode changes first and the edits are cleared after, so insert always starts from empty
    // edits.
    ClearEdits();
    if (ProgOptions().GetAutogenEnabled()) {
        // With automatic codes on, the code is filled in and typing begins at the name.
        Panel->EditCode->setText(ToQ(NextAutoCode()));
        Panel->EditName->setFocus();
    } else {
        Panel->EditCode->setFocus();
    }
}

void TMainFormStore::StartEdit()
{
    // The focused widget and the column are read before SetMode, because disabling the grid in
    // SetMode moves the focus.
    QWidget* noted = QApplication::focusWidget();
    const int col = GridStore->Col();
    SetMode(smEdit);
    // A focus already in the code, name or cost edit stays there. From the grid, a focus on the
    // name or cost column goes to that edit. Anything else goes to the code edit.
    if (noted == Panel->EditCode || noted == Panel->EditName || noted == Panel->EditCost) {
        noted->setFocus();
        return;
    }
    if (noted == GridStore && col == GoodsColumn(Store.Goods().Name))
        Panel->EditName->setFocus();
    else if (noted == GridStore && col == GoodsColumn(Store.Goods().Cost))
        Panel->EditCost->setFocus();
    else
        Panel->EditCode->setFocus();
}

void TMainFormStore::StartAdd() { StartBooking(smAdd); }

void TMainFormStore::StartDeduct() { StartBooking(smDeduct); }

void TMainFormStore::StartBooking(TStoreMode mode)
{
    SetMode(mode);
    Panel->EditNote->setText(QString());
    QWidget* focus = QApplication::focusWidget();
    // Focus already in the weight, pack-count or note edit stays. From anywhere else it moves to
    // the weight edit.
    if (focus != Panel->EditWeight && focus != Panel->EditPCount && focus != Panel->EditNote)
        Panel->EditWeight->setFocus();
    // The totals stand in the edits as the starting text; selected, the
    // first key typed replaces them instead of adding to the whole stock
    // (a Tab into the other edit selects its text too).
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget())) edit->selectAll();
}

void TMainFormStore::PostEdit()
{
    // All six edits are read and trimmed before the store is asked anything, so every branch works
    // from the same values.
    const std::string code = TypedText(Panel->EditCode);
    const std::string name = TypedText(Panel->EditName);
    const std::string cost = TypedText(Panel->EditCost);
    const std::string weight = TypedText(Panel->EditWeight);
    const std::string packs = TypedText(Panel->EditPCount);
    const std::string note = TypedText(Panel->EditNote);
    switch (Store.GetMode()) {
    case smInsert:
        // A check that fails shows its message and returns while the mode is still insert, add,
        // deduct or edit, so the typed values stay for correction.
        if (!Store.CanInsert(cost, weight, packs)) {
            ShowOneButton(TextTable[SlotCostTooHigh], TextTable[SlotQuantityCaption], MB_ICONINFORMATION);
            return;
        }
        Store.InsertGoods(code, name, cost, weight, packs, note);
        break;
    case smAdd:
        if (!Store.CanAdd(weight, packs)) {
            ShowOneButton(TextTable[SlotCostTooHigh], TextTable[SlotQuantityCaption], MB_ICONINFORMATION);
            return;
        }
        Store.AddGoods(weight, packs, note);
        break;
    case smDeduct:
        if (!Store.CanDeduct(weight, packs)) {
            ShowOneButton(TextTable[SlotNotEnoughGoods], TextTable[SlotRestCaption], MB_ICONINFORMATION);
            return;
        }
        Store.DeductGoods(weight, packs, note);
        break;
    case smEdit:
        if (!Store.CanSetCost(cost)) {
            ShowOneButton(TextTable[SlotPriceTooHigh], TextTable[SlotPriceCaption], MB_ICONINFORMATION);
            return;
        }
        // Code and name go through EditedText, so values the user did not touch are passed back
        // with their stored bytes. Cost is always taken trimmed.
        Store.EditGoods(EditedText(Panel->EditCode, Store.Goods().Code),
                        EditedText(Panel->EditName, Store.Goods().Name), cost);
        break;
    default:
        break;
    }
    // The grid is reloaded before browsing resumes. The new mode, focus and panel then reflect the
    // stored change.
    GridStore->Reload();
    SetMode(smBrowse);
    GridStore->setFocus();
    ShowCurrentGoods();
}

void TMainFormStore::CancelEdit()
{
    SetMode(smBrowse);
    GridStore->setFocus();
    ShowCurrentGoods();
}

void TMainFormStore::DeleteCurrentGoods()
{
    SetMode(smDelete);
    TTableStore& g = Store.Goods();
    const std::string item = FitToMessageBox("(" + g.Code.GetText() + ")  " + g.Name.GetText(), TMessageFit::WordBreaks);
    const std::string question = TextTable[SlotRemoveQuestionStart] + item + TextTable[SlotRemoveQuestionEnd];
    // SetMode(smDelete) may disable the grids. The goods grid is enabled again so it can take the
    // focus back behind the question box.
    GridStore->setEnabled(true);
    if (GridStore->isVisible()) GridStore->setFocus();
    std::exception_ptr error;
    // Only the first button, the yes answer, deletes. Any other answer goes straight back to
    // browsing.
    if (ShowMessageBox(question, TextTable[SlotRemoveCaption], MB_TWOBUTTONS | MB_ICONQUESTION, TextTable[SlotYes], TextTable[SlotRemoveYesHint],
                       TextTable[SlotNo], TextTable[SlotRemoveNoHint]) == 1) {
        try {
            Store.DeleteGoods();
        } catch (...) {
            error = std::current_exception();
        }
        // The grid is reloaded even after a failed delete, so it shows the table as it now stands.
        GridStore->Reload();
    }
    // Browsing again in every case, the failure shown over it.
    SetMode(smBrowse);
    ShowCurrentGoods();
    // The saved exception is raised only after browsing is restored. It reaches the Guard that ran
    // the command.
    if (error) std::rethrow_exception(error);
}

// Dialogs are looked up among the window's children. Each one is created with the window as
// parent, so the same dialog is reused on later calls.
TFormStat* TMainFormStore::FormStat() const { return findChild<TFormStat*>(); }
TFormAbout* TMainFormStore::FormAbout() const { return findChild<TFormAbout*>(); }
TFormPassChange* TMainFormStore::FormPassChange() const { return findChild<TFormPassChange*>(); }

void TMainFormStore::ShowTotals()
{
    TFormStat* form = FormStat();
    if (!form) form = new TFormStat(&Store, this);
    // The statistics dialog opens only when Refresh reports true.
    if (form->Refresh()) form->exec();
}

void TMainFormStore::ShowAbout()
{
    TFormAbout* form = FormAbout();
    (form ? form : new TFormAbout(&ProgOptions(), this))->exec();
}

void TMainFormStore::ChangePassword()
{
    TFormPassChange* form = FormPassChange();
    (form ? form : new TFormPassChange(&GlobalPass(), this))->exec();
}

void TMainFormStore::SaveBaseAs()
{
    std::string folder = ProgOptions().GetLastCopy();
    // Browsing starts at the last backup folder. Cancelling returns before anything is saved and
    // before the mode changes.
    if (!BrowseForFolder(folder, BrowseResizable, TextTable[SlotBackupCaption], TextTable[SlotChooseBackupFolder], "", "", this)) return;
    const bool saved = Store.SaveAs(folder);
    const std::string shown = "\r\n" + FitToMessageBox(folder, TMessageFit::PathLines);
    if (saved) {
        // The folder is remembered only after a successful save.
        ProgOptions().SetLastCopy(folder);
        ShowOneButton(TextTable[SlotBackupDone] + shown, TextTable[SlotBackupCaption], MB_ICONINFORMATION);
    } else {
        ShowOneButton(TextTable[SlotBackupCopyFailed] + shown, TextTable[SlotBackupCaption], MB_ICONEXCLAMATION);
    }
    SetMode(smBrowse);
}

void TMainFormStore::RestoreBaseFrom()
{
    std::string folder = ProgOptions().GetLastCopy();
    if (folder.empty()) {
        std::error_code ec;
        folder = ProgramFolder() + HistFolder;
        // Without a remembered folder, the program folder's history folder is offered if it
        // exists. The error_code overload reports a failed check through ec and does not throw.
        if (!std::filesystem::is_directory(folder, ec)) folder.clear();
    }
    if (!BrowseForFolder(folder, BrowsePathInStatus, TextTable[SlotRestoreCaption], TextTable[SlotChooseRestoreFolder], "", "", this)) return;
    bool restored = false;
    std::exception_ptr error;
    try {
        restored = Store.RestoreBase(folder);
    } catch (...) {
        error = std::current_exception();
    }
    // The grids show whatever is open now, also after a failure.
    if (GridStore->RowCount() > 1) GridStore->SetRow(1);
    GridStore->Reload();
    ShowCurrentGoods();
    // On an exception the mode returns to browsing before the exception is raised again. The
    // success and failure messages below are then skipped.
    if (error) {
        SetMode(smBrowse);
        std::rethrow_exception(error);
    }
    const std::string shown = "\r\n" + FitToMessageBox(folder, TMessageFit::PathLines);
    if (restored) {
        ProgOptions().SetLastCopy(folder);
        ShowOneButton(TextTable[SlotRestoreDone] + shown, TextTable[SlotRestoreCaption], MB_ICONINFORMATION);
    } else if (!Store.RestoreFailureShown()) {
        ShowOneButton(TextTable[SlotRestoreCopyFailed] + shown, TextTable[SlotRestoreCaption], MB_ICONEXCLAMATION);
    }
    SetMode(smBrowse);
}

void TMainFormStore::PrinterSetup()
{
    // With no printers the setup is not started and a message is shown instead.
    if (!PrintManager().HasPrinters()) {
        ShowOneButton(TextTable[SlotNoPrinters], TextTable[SlotPrintCaption], MB_ICONINFORMATION, TextTable[SlotClosePrintMessageHint]);
        return;
    }
    try {
        tv::PrinterSetup(this);
    } catch (const std::exception&) {
        ShowOneButton(TextTable[SlotPrinterInitError], TextTable[SlotPrintCaption], MB_ICONINFORMATION, TextTable[SlotClosePrintMessageHint]);
    }
}

void TMainFormStore::OpenHelp() { RunProgram(TextTable[SlotHelpAddress]); }

void TMainFormStore::ToggleAutogen()
{
    // The option is stored first, and the check mark then follows the stored value.
    const bool enabled = !ProgOptions().GetAutogenEnabled();
    ProgOptions().SetAutogenEnabled(enabled);
    ActAutogen->setChecked(enabled);
}

std::string TMainFormStore::NextAutoCode()
{
    TProgOptions& o = ProgOptions();
    // The code is built from the stored leading-zero and step options, the goods table's next key
    // value and the panel's code digit count.
    return AutoCode(o.GetAutogenNuls(), o.GetAutogenDelta(), Store.Goods().ID.GetNextKeyValue(),
                    TEntryPanel::CodeDigits);
}

// BeginWork and EndWork come as a pair from the in/out manager. In between, both grids are locked
// and a busy cursor shows.
void TMainFormStore::BeginWork()
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
    GridMoves->setEnabled(false);
    GridStore->setEnabled(false);
}

void TMainFormStore::EndWork()
{
    GridStore->setEnabled(true);
    GridMoves->setEnabled(true);
    GridStore->Reload();
    ShowCurrentGoods();
    if (GridStore->isVisible()) GridStore->setFocus();
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    SetMode(smBrowse);
}

void TMainFormStore::Guard(const std::function<void()>& work)
{
    try {
        work();
    } catch (...) {
        // Any exception the work raises, of whatever type, goes to the exception handler with this
        // window as owner.
        ExceptHandler.ApplicationException(this, std::current_exception());
    }
}

// ---- language ----

void TMainFormStore::SelectLanguage(TLanguage language)
{
    // Texts load first, the choice is stored, and the translations and check marks follow. Only
    // then are the open forms relabelled in the new texts.
    LoadLanguageTexts(language);
    ProgOptions().SetLanguage(language);
    TakeLanguage(language);
    ApplyLanguageToForms();
}

void TMainFormStore::TakeLanguage(TLanguage language)
{
    ApplyQtTranslations(language);
    ActSelectRusLang->setChecked(language == langRussian);
    ActSelectUkrLang->setChecked(language == langUkrainian);
    ActSelectEngLang->setChecked(language == langEnglish);
}

void TMainFormStore::ApplyLanguageToForms()
{
    // Open dialogs are relabelled before the main window. Dialogs that were never created are
    // skipped.
    if (TFormAbout* about = FormAbout()) about->ApplyLanguage();
    if (TFormPassChange* pass = FormPassChange()) pass->ApplyLanguage();
    if (TFormStat* stat = FormStat()) stat->ApplyLanguage();
    ApplyLanguage();
    FitStatusPanels();
    // Asking to install a layout makes sense only where the keyboard can be changed.
    if (!SelectKeyboardLayout(TextTable[SlotLayoutId], true) && KeyboardAvailable()) {
        if (ShowMessageBox(TextTable[SlotLayoutInstallQuestion], TextTable[SlotLayoutInstallCaption], MB_TWOBUTTONS | MB_ICONQUESTION, TextTable[SlotYes],
                           TextTable[SlotLayoutInstallYesHint], TextTable[SlotNo], TextTable[SlotLayoutInstallNoHint]) == 1)
            LoadKeyboardLayoutActive(TextTable[SlotLayoutId]);
    }
    ShowKeyboardLanguage();
}

void TMainFormStore::ApplyLanguage()
{
    RelabelMainActions(*this);
    ShowPadKeyNames();
    // Each panel label is paired with its text slot, so relabelling is one loop over the table.
    const std::pair<QLabel*, TTextSlot> labels[] = {{Panel->LbCode, SlotLabelCode},
                                                     {Panel->LbCost, SlotLabelCost},
                                                     {Panel->LbCostNote, SlotLabelCostNote},
                                                     {Panel->LbMoves, SlotLabelMoves},
                                                     {Panel->LbName, SlotLabelName},
                                                     {Panel->LbMoveNote, SlotLabelMoveNote},
                                                     {Panel->LbPCount, SlotLabelPacks},
                                                     {Panel->LbPCountNote, SlotLabelPacksNote},
                                                     {Panel->LbSumTitle, SlotLabelSumTitle},
                                                     {Panel->LbWeight, SlotLabelQuantity},
                                                     {Panel->LbWeightNote, SlotLabelQuantityNote}};
    for (auto [label, slot] : labels)
        label->setText(ToQ(TextTable[slot]));
    // Captions change width with the language, so the panel fits them and the layout is redone
    // before the grid captions change.
    Panel->FitCaptions();
    PlaceAnchored();
    SetColumnCaptions(*GridStore, GoodsColumns(Store.Goods()));
    SetColumnCaptions(*GridMoves, MovesColumns(Store.Moves()));
    FInOutManager->SetLanguage(ProgOptions().GetLanguage());
    ShowClock();
    const TStoreMode mode = Store.GetMode();
    // In search mode the status text is rebuilt with the present query. Other modes show their
    // name, with the index clamped to the last name for any mode beyond the table.
    if (mode == smSearch)
        GridStoreSearchText(GridStore->SearchText());
    else
        StatusBar->SetText(mpMode, ToQ(TextTable.ModeNames[std::min<int>(mode, ModeNameCount - 1)]));
    GridStore->viewport()->update();
    GridMoves->viewport()->update();
    // Repainting alone does not redraw cell texts in the new language, so both grids' data is also
    // invalidated.
    GridStore->InvalidateData();
    GridMoves->InvalidateData();
}

// ---- keyboard ----

void TMainFormStore::ToggleNotebook()
{
    // Num Lock is restored under the old setting before the setting flips.
    RestoreNumLock();
    ProgOptions().SetEnhanced(!ProgOptions().GetEnhanced());
    ApplyNotebookMode();
    // Enhanced mode ends here. In notebook mode the Num Lock rule is set for the focused widget:
    // the grid by its column, the name and note edits as text, other database edits as numeric.
    if (ProgOptions().GetEnhanced()) return;
    QWidget* focus = QApplication::focusWidget();
    if (focus == GridStore)
        SetNumLockForColumn(GridStore->Col());
    else if (focus == Panel->EditName || focus == Panel->EditNote)
        EditEnter(false);
    else if (qobject_cast<TLocalDbEdit*>(focus))
        EditEnter(true);
}

void TMainFormStore::ApplyNotebookMode()
{
    const bool enhanced = ProgOptions().GetEnhanced();
    // The Notebook action shows checked when enhanced mode is off.
    ActNotebook->setChecked(!enhanced);
    if (enhanced) {
        const TModeKeys k = ModeKeys(Store.GetMode());
        // In enhanced mode the keypad keys are set unless the present mode's rule clears them, so
        // Keep counts as set here. In notebook mode only F12 and F11 remain.
        SetPadShortcuts(k.PadKeys != TKeyRule::Clear);
    } else {
        ActAdd->setShortcuts({QKeySequence(Qt::Key_F12)});
        ActDed->setShortcuts({QKeySequence(Qt::Key_F11)});
        ShowPadKeyNames();
    }
}

void TMainFormStore::EditEnter(bool numeric) { FKeyboard->EditEnter(numeric); }

// Every goods column except the name column is treated as numeric entry.
void TMainFormStore::SetNumLockForColumn(int column) { EditEnter(column != GoodsColumn(Store.Goods().Name)); }

int TMainFormStore::GoodsColumn(const TField& field) const
{
    // The columns table is rebuilt on each call and searched for the field. The result is -1 when
    // the field has no column.
    return GridColumnOf(*GridStore, GoodsColumns(Store.Goods()), field);
}

void TMainFormStore::RestoreNumLock() { FKeyboard->RestoreNumLock(); }

void TMainFormStore::ShowNumLock() { FKeyboard->ShowNumLock(); }

void TMainFormStore::ShowKeyboardLanguage() { FKeyboard->ShowLanguage(); }

void TMainFormStore::ShowClock() { StatusBar->SetText(mpClock, ToQ(FormatDateTimeText(Now()))); }

void TMainFormStore::FitStatusPanels()
{
    if (!StatusBar) return;
    const QFontMetrics m(StatusBar->font());
    // The clock panel is as wide as its text plus one "0" and 8 pixels. For example, a bar 800
    // wide with a 120-pixel clock and 40, 30 and 280 for the other three leaves 330 for the mode
    // panel.
    const int clock = m.horizontalAdvance(StatusBar->Text(mpClock) + "0") + 8;
    const int w = StatusBar->width() - clock - StatusBar->PanelWidth(mpKeyboard) - StatusBar->PanelWidth(mpNumLock) -
                  StatusBar->PanelWidth(mpHint);
    // The width is set only when it changed, which skips a needless relayout of the bar.
    if (StatusBar->PanelWidth(mpMode) != w) StatusBar->SetPanelWidth(mpMode, w);
}

// ---- window events ----

void TMainFormStore::UpdateLabelColors()
{
    // The labels' colours depend on whether the window is active and on where the goods grid
    // starts, which before the grids exist is GridStoreLeft.
    if (Panel) Panel->ColourLabels(FActive, GridStore ? GridStore->x() : GridStoreLeft);
}

void TMainFormStore::SysColorChange()
{
    // A system colour change first refreshes the gradient, then the row colours, the read-only
    // colour and the labels, then the status bar, the header styles and the client, in that order.
    MainGradienter().Refresh();
    GridStore->UpdateRowColors();
    GridMoves->UpdateRowColors();
    Panel->ComputeReadOnlyColor();
    UpdateLabelColors();
    StatusBar->update();
    GridStore->UpdateHeaderStyle();
    GridMoves->UpdateHeaderStyle();
    Client->update();
}

void TMainFormStore::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowTitleChange:
        // The top-window helper is kept in step with every title change.
        if (FTopWindow) FTopWindow->SetCaption(windowTitle().toStdString());
        break;
    case QEvent::ActivationChange:
        // Activation changes the panel's colouring, so both the window and the client area are
        // repainted.
        FActive = isActiveWindow();
        UpdateLabelColors();
        update();
        Client->update();
        break;
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::StyleChange:
        // Palette and style events can arrive before the grids exist. Colours are refreshed only
        // once they do.
        if (GridStore) SysColorChange();
        break;
    default:
        break;
    }
    QMainWindow::changeEvent(event);
}

bool TMainFormStore::event(QEvent* event)
{
    // Hints go to the first status panel, which the others stay beside.
    if (event->type() == QEvent::StatusTip) {
        // Every status tip is consumed here, with a leading space. None reaches QMainWindow's own
        // handling.
        if (StatusBar) StatusBar->SetText(mpHint, " " + static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TMainFormStore::closeEvent(QCloseEvent* event)
{
    // Bounds, column widths and Num Lock are saved before the base class handles the close.
    SaveLayout();
    QMainWindow::closeEvent(event);
}

} // namespace tv
