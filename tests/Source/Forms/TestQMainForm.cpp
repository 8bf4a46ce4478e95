// The main window driven by keys over a stock book held in memory.

#include "UMainForm.h"

#include "UCodePage.h"
#include "UDataGrid.h"
#include "UDataGridModel.h"
#include "UException.h"
#include "UFaultEnv.h"
#include "UFilteredDataGrid.h"
#include "UFolderBrowser.h"
#include "UGridHeader.h"
#include "UInOut.h"
#include "UMainActions.h"
#include "UMainModes.h"
#include "UEntryPanel.h"
#include "ULocalDbEdit.h"
#include "UAboutForm.h"
#include "UFormPassChange.h"
#include "UFormStat.h"
#include "UMessageBoxForm.h"
#include "UNbLabel.h"
#include "UMessages.h"
#include "UProgFolder.h"
#include "UProgOptions.h"
#include "UStatusPanels.h"
#include "USystemPrinters.h"
#include "UTextConst.h"

#include "DialogTestKit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenuBar>
#include <QMenu>
#include <QScreen>
#include <QStatusTipEvent>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

using namespace tv;

namespace {

// Records every message-box request instead of showing a box. It keeps the text, caption and
// flags, and returns Answer, so each test can script the user's reply and later read what the
// window said.
class TRecordedMessages : public IMessages {
public:
    // One recorded request. The four trailing string arguments of ShowMessageBox are dropped,
    // because no test reads them.
    struct TBox {
        std::string Text, Caption;
        int Flags;
    };
    int ShowMessageBox(const std::string& text, const std::string& caption, int flags, const std::string&,
                       const std::string&, const std::string&, const std::string&) override
    {
        // Boxes are kept in call order. Tests that expect a question and then an error read index
        // 0 for the question and index 1 for the error.
        Boxes.push_back({text, caption, flags});
        // deleteQuestion treats Answer 1 as yes and 2 as no. keysFollowTheModeTable sets 2 so that
        // Del leaves the goods in place.
        return Answer;
    }
    std::vector<TBox> Boxes;
    // init() resets Answer to 1 and clears Boxes, because this object lives for the whole run, not
    // for one test.
    int Answer = 1;
};

// fromStdString reads the bytes as UTF-8, so the Cyrillic literals written in this file compare
// equal to texts the store returns through GetText.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The printers the system lists, as the test sets them; none at first.
class TListedPrinters : public TSystemPrinters {
public:
    // Names() returns List as it stands at each call. printerSetupAsksTheSystemEachTime changes it
    // between triggers to show that the window asks again each time.
    QStringList List;
    QStringList Names() const override { return List; }
    // QStringList::value(0) gives an empty QString when List is empty, so the default name is
    // empty while no printer is listed.
    QString DefaultName() const override { return List.value(0); }
    // Ignores the printer it is given; no test checks which printer gets selected.
    void Select(QPrinter&, const QString&) const override {}
};

} // namespace

// Each test slot gets a fresh TMainFormStore over a stock book that init() reopens with three
// goods: 11, 22 and 33. The book's file access goes through a TFaultEnv, so a test can make a
// chosen write or flush fail. The message and printer services are installed once per run and only
// record or list. Grid rows and columns counted through the grid are 1-based (Row() - 1 indexes
// the model), while model indexes are 0-based.
class TestQMainForm : public QObject {
    Q_OBJECT

private:
    // The program folder for the whole run. The stock book lives in its "Data" subfolder, which
    // saveAndRestore and damagedCopyIsRefusedWithOneBox remove after them.
    QTemporaryDir FFolder;
    TRecordedMessages FMessages;
    TListedPrinters FPrinters;
    // Rebuilt in each init(). cleanup() detaches it from Store before resetting it, so Store never
    // holds a pointer to a destroyed environment.
    std::unique_ptr<TFaultEnv> FEnv;
    // Created once in initTestCase and kept for the run. deleteQuestion measures the wrapped name
    // against FormMessageBox's font and query label.
    std::unique_ptr<TFormMessageBox> FBox;
    // Reset first in cleanup(), before Store.Close(), because the window's grids and panel read
    // the store.
    std::unique_ptr<TMainFormStore> FWindow;

    // Builds a new window, replacing any earlier one. widthsSurviveRestarts relies on this to
    // simulate restarts. The window is shown and made active so that key clicks reach its focus
    // widget. A failed activation only warns, so a test that follows then fails on its own checks.
    TMainFormStore& Open()
    {
        FWindow = std::make_unique<TMainFormStore>();
        // The statistics, about and password dialogs are created with the window as their Qt
        // parent, so they are destroyed with it. languageSwitch reads their titles through the
        // window's accessors.
        new TFormStat(&Store, FWindow.get());
        new TFormAbout(&ProgOptions(), FWindow.get());
        new TFormPassChange(&GlobalPass(), FWindow.get());
        FWindow->show();
        QApplication::setActiveWindow(FWindow.get());
        if (!QTest::qWaitForWindowActive(FWindow.get())) qWarning("window not active");
        return *FWindow;
    }
    // Key() and Type() send to this widget, so whatever has focus after the previous step takes
    // the next key. Clicking a grid cell or calling setFocus moves it.
    QWidget* Focus() const { return QApplication::focusWidget(); }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Falls back to the window itself when nothing has focus, so window-level shortcuts such
        // as Esc on ActExit still fire.
        QTest::keyClick(Focus() ? Focus() : FWindow.get(), Qt::Key(key), mods);
    }
    // Non-ASCII characters go as key events with their text only.
    void Type(const QString& text)
    {
        // ASCII characters are sent as real key clicks, so shortcuts, digit search and line-edit
        // validators see an ordinary key press.
        for (const QChar c : text) {
            if (c.unicode() < 128)
                QTest::keyClick(Focus(), c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, Focus(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    // Drags the right border of the section by dx pixels with the mouse.
    static void DragBorder(TGridHeader* header, int section, int dx)
    {
        // The point on the section's right border: its left edge in the viewport plus its width,
        // at mid-height. For example, a section starting at 0 with a width of 80 gives x = 80.
        const QPoint border(header->sectionViewportPosition(section) + header->sectionSize(section),
                            header->height() / 2);
        // Press, move and release all happen at the header's viewport. The release is at the moved
        // point, so the resize ends dx pixels from where it began.
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, border);
        QTest::mouseMove(header->viewport(), border + QPoint(dx, 0));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, border + QPoint(dx, 0));
        // Lets the header's resize signals run before the caller reads the section sizes or the
        // stored widths.
        QCoreApplication::processEvents();
    }
    // Counts the book's records, not grid rows. The goods grid reports one row more than this, as
    // saveAndRestore shows with 3 goods and RowCount 4.
    int GoodsCount() const { return Store.Goods().RecordCount(); }
    // Makes the goods with this code current through the grid.
    void SelectCode(const std::string& code)
    {
        // Walks the goods by record position and leaves the table's cursor on the match. Reload
        // and ShowCurrentGoods then bring the grid and the panel to that record, and focus goes
        // back to the grid so that the next key reaches it.
        TTableStore& g = Store.Goods();
        for (int r = 0; r < g.RecordCount(); ++r) {
            g.SetRecNo(r);
            if (g.Code.GetText() == code) {
                FWindow->GridStore->Reload();
                FWindow->ShowCurrentGoods();
                FWindow->GridStore->setFocus();
                return;
            }
        }
        // Reached only when no record's shown code equals the argument. QFAIL returns from this
        // helper.
        QFAIL("no such code");
    }

    // What the mode allows, as a line: enabled (+), disabled (-) and hidden
    // (h) actions, writable edits, the sign, who takes Esc and Del, and the
    // mode's name.
    QString ModeState() const
    {
        // Builds one line per mode so that modeTable_data can state a whole mode in one string.
        // Reading the browse row: "edits ------" means all six edits are read-only, "esc:ActExit"
        // means only ActExit owns Esc, and "io+" means every in/out action is enabled.
        TMainFormStore& w = *FWindow;
        // "+" means visible and enabled, "-" means visible but disabled, and "h" means hidden. The
        // enabled flag of a hidden action is not shown.
        auto on = [](QAction* a) { return QString(a->isVisible() ? (a->isEnabled() ? "+" : "-") : "h"); };
        QString s = QString("grids%1%2 ins%3 edit%4 del%5 add%6 ded%7 sort%8 search%9 ")
                        .arg(w.GridStore->isEnabled() ? "+" : "-", w.GridMoves->isEnabled() ? "+" : "-",
                             on(w.ActInsert), on(w.ActEdit), on(w.ActDelete), on(w.ActAdd), on(w.ActDed),
                             on(w.ActSort), on(w.ActSearch));
        s += QString("post%1 cancel%2 end%3 stat%4 save%5 restore%6 edits ")
                 .arg(on(w.ActPost), on(w.ActCancel), on(w.ActSearchEnd), on(w.ActStat), on(w.ActSaveAs),
                      on(w.ActRestoreBase));
        const std::pair<TLocalDbEdit*, char> edits[] = {{w.Panel->EditCode, 'C'},   {w.Panel->EditName, 'N'},
                                                        {w.Panel->EditCost, 'P'},   {w.Panel->EditWeight, 'W'},
                                                        {w.Panel->EditPCount, 'K'}, {w.Panel->EditNote, 'O'}};
        // Each edit adds its letter when writable and "-" when read-only, always in the order
        // code, name, price, weight, packs, note. The insert row reads "CNPWKO"; the add row reads
        // "---WKO".
        for (auto [e, c] : edits) s += e->isReadOnly() ? '-' : c;
        s += " sign[" + w.Panel->LbPlus->text() + "] esc:";
        // Lists the object name of every action among the three that has Esc among its shortcuts.
        // If two held Esc, both names would appear side by side and no row would match.
        for (QAction* a : {w.ActExit, w.ActCancel, w.ActSearchEnd})
            if (a->shortcuts().contains(QKeySequence(Qt::Key_Escape))) s += a->objectName();
        s += w.ActDelete->shortcuts().contains(QKeySequence(Qt::Key_Delete)) ? " del:on" : " del:off";
        // Starts false when the manager has no actions, so an empty list reads as "io-" rather
        // than as all enabled.
        bool io = !w.InOutManager()->Actions().empty();
        for (QAction* a : w.InOutManager()->Actions()) io = io && a->isEnabled();
        s += io ? " io+" : " io-";
        // The mode panel's text comes after " | ", so modeTable can read it alone with section(" |
        // ", 1).
        return s + " | " + w.StatusBar->Text(mpMode);
    }

private slots:
    void initTestCase()
    {
        // The program folder and a fixed test date are set before any window or store opens, and
        // are kept for every test.
        SetProgramFolder(FFolder.path().toStdString());
        ProgOptions().SetTestDate(Now());
        FBox = std::make_unique<TFormMessageBox>();
        // Pointers to the member objects are installed once. cleanupTestCase clears the printer
        // hook, because FPrinters dies with this test object.
        SetMessages(&FMessages);
        SetSystemPrinters(&FPrinters);
    }
    void cleanupTestCase() { SetSystemPrinters(nullptr); }
    void init()
    {
        // Reloaded for every test, because languageSwitch and actionTable switch the language and
        // texts.
        LoadEnglishTexts();
        TProgOptions& o = ProgOptions();
        o.SetLanguage(langEnglish);
        // Enhanced (full keyboard) on and autogen off are the baseline padShortcuts and
        // automaticCode check first. A width and height of 0 leave no stored size, so Open() uses
        // the default geometry.
        o.SetEnhanced(true);
        o.SetAutogenEnabled(false);
        o.SetWidth(0);
        o.SetHeight(0);
        FEnv = std::make_unique<TFaultEnv>();
        Store.SetEnv(FEnv.get());
        // true opens a new, empty book in the Data folder. The arguments after the name are price,
        // quantity, packs and note: insertTyped's 12.5 × 4 is 50.00.
        Store.Open(true, "Data");
        Store.InsertGoods("11", "Apple", "2.00", "10.00", "5", "first");
        // Goods 22 starts at a quantity of 40,000,000. In refusedBookingKeepsTheMode, adding
        // 5,000,000 more is refused with "Quantity of products".
        Store.InsertGoods("22", "Pear", "1.00", "40'000'000.00", "2", "");
        Store.InsertGoods("33", "Plum", "3.00", "1.00", "1", "");
        FMessages.Boxes.clear();
        FMessages.Answer = 1;
    }
    void cleanup()
    {
        // Teardown runs in the reverse order of setup: window, then store, then the store's
        // environment.
        FWindow.reset();
        Store.Close();
        Store.SetEnv(nullptr);
        FEnv.reset();
    }

    // The mode is passed as an int and cast to TStoreMode in order: 0 browse, 1 edit, 2 insert, 3
    // search, 4 delete, 5 add, 6 deduct. The string is the whole ModeState line expected in that
    // mode.
    void modeTable_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("state");
        const QString browse = "grids++ ins+ edit+ del+ add+ ded+ sort+ search+ post- cancel- endh stat+ save+ "
                               "restore+ edits ------ sign[] esc:ActExit del:on io+ | Products review";
        QTest::newRow("browse") << 0 << false << browse;
        // With no goods, browsing still allows insert, statistics, save and restore. Edit, delete,
        // add, deduct, sort and search are disabled.
        QTest::newRow("browse, no goods")
            << 0 << true
            << "grids++ ins+ edit- del- add- ded- sort- search- post- cancel- endh stat+ save+ restore+ edits "
               "------ sign[] esc:ActExit del:on io+ | Products review";
        QTest::newRow("edit") << 1 << false
                              << "grids-- ins- edit- del- add- ded- sort- search- post+ cancel+ endh stat- save- "
                                 "restore- edits CNP--- sign[] esc:ActCancel del:off io- | Product edit";
        QTest::newRow("insert") << 2 << false
                                << "grids-- ins- edit- del- add- ded- sort- search- post+ cancel+ endh stat- "
                                   "save- restore- edits CNPWKO sign[(+)] esc:ActCancel del:off io- | Insert new "
                                   "product";
        // Search keeps both grids and the record actions available but hides ActSearch. End search
        // appears and takes Esc in place of ActExit.
        QTest::newRow("search") << 3 << false
                                << "grids++ ins+ edit+ del+ add+ ded+ sort+ searchh post- cancel- end+ stat- "
                                   "save- restore- edits ------ sign[] esc:ActSearchEnd del:on io- | Search product";
        QTest::newRow("delete") << 4 << false
                                << "grids-- ins- edit- del- add- ded- sort- search- post- cancel- endh stat- "
                                   "save- restore- edits ------ sign[] esc:ActCancel del:off io- | Remove product";
        QTest::newRow("add") << 5 << false
                             << "grids-- ins- edit- del- add- ded- sort- search- post+ cancel+ endh stat- save- "
                                "restore- edits ---WKO sign[(+)] esc:ActCancel del:off io- | Add a product to "
                                "warehouse";
        QTest::newRow("deduct") << 6 << false
                                << "grids-- ins- edit- del- add- ded- sort- search- post+ cancel+ endh stat- "
                                   "save- restore- edits ---WKO sign[( - )] esc:ActCancel del:off io- | Subtract "
                                   "product from warehouse";
    }
    // The book is emptied before Open(), so the window starts on an empty book. After SetMode the
    // store and the window must agree on the mode. Returning to browse must also restore the
    // browse text in the mode panel.
    void modeTable()
    {
        QFETCH(int, mode);
        QFETCH(bool, empty);
        QFETCH(QString, state);
        if (empty) Store.Goods().Empty();
        TMainFormStore& w = Open();
        QCOMPARE(Store.GetMode(), smBrowse);
        w.SetMode(TStoreMode(mode));
        QCOMPARE(ModeState(), state);
        QCOMPARE(Store.GetMode(), TStoreMode(mode));
        w.SetMode(smBrowse);
        QCOMPARE(ModeState().section(" | ", 1), QString("Products review"));
    }

    // Every mode the keys reach from browsing and from a search: the grids
    // and their headers follow the mode table, a click on another row of a
    // locked grid changes nothing, and once the window browses again its
    // header sorts on a click and resizes on a drag.
    void keysFollowTheModeTable_data()
    {
        // Each key runs twice: once from plain browsing and once after a digit has started a
        // search. finish is the key that brings the window back to browsing.
        QTest::addColumn<bool>("fromSearch");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("finish");
        const struct {
            const char* Name;
            int Key, Mode;
        } keys[] = {{"Ins", Qt::Key_Insert, smInsert}, {"F2", Qt::Key_F2, smEdit},
                    {"F11", Qt::Key_F11, smDeduct},   {"F12", Qt::Key_F12, smAdd},
                    {"Del", Qt::Key_Delete, smBrowse}, {"typing", Qt::Key_2, smSearch},
                    {"F3", Qt::Key_F3, smSearch}};
        for (bool fromSearch : {false, true})
            for (const auto& k : keys) {
                // Del ends already browsing, because Answer 2 keeps the goods, so it needs no
                // finishing key (0). A search ends with Esc. From a search, the other modes are
                // finished by posting with Return; from browsing, they are cancelled with Esc. For
                // example, "F2 from a search" gives key F2, mode smEdit and finish Return.
                const int finish = k.Mode == smBrowse ? 0
                                   : k.Mode == smSearch ? Qt::Key_Escape
                                   : fromSearch         ? Qt::Key_Return
                                                        : Qt::Key_Escape;
                QTest::addRow("%s from %s", k.Name, fromSearch ? "a search" : "browsing")
                    << fromSearch << k.Key << k.Mode << finish;
            }
    }
    void keysFollowTheModeTable()
    {
        QFETCH(bool, fromSearch);
        QFETCH(int, key);
        QFETCH(int, mode);
        QFETCH(int, finish);
        // Del shows a question; answering 2 (no) keeps the goods, so the store stays in browse
        // mode.
        FMessages.Answer = 2;  // keeps the goods on Del
        TMainFormStore& w = Open();
        TDataGrid* grid = w.GridStore;
        grid->setFocus();
        // Column 1 is the code column, where a digit starts a search. Both the "typing" row and
        // fromSearch use that.
        grid->SetCol(1);
        if (fromSearch) {
            Key(Qt::Key_1);
            QCOMPARE(Store.GetMode(), smSearch);
        }
        Key(key);
        QCOMPARE(Store.GetMode(), TStoreMode(mode));
        // The mode table's own verdict on whether grids are usable in this mode. Both the goods
        // and movements grids and their headers are checked against it.
        const bool grids = ModeRules(TStoreMode(mode), true).Grids;
        for (TDataGrid* g : {grid, static_cast<TDataGrid*>(w.GridMoves)}) {
            QCOMPARE(g->isEnabled(), grids);
            QCOMPARE(g->Header()->isEnabled(), grids);
        }
        // In modes that lock the grids, the current code and four panel edits are read, and a
        // different row is clicked. The panel and mode must not change. The other row is 2 when
        // the current row is 3, and 3 otherwise; the model index is that number minus 1, because
        // Row() is 1-based.
        if (!grids) {
            auto panel = [&w] {
                const TEntryPanel& p = *w.Panel;
                return Q(Store.Goods().Code.GetText()) + "|" + p.EditCode->text() + "|" + p.EditName->text() + "|" +
                       p.EditWeight->text() + "|" + p.EditNote->text();
            };
            const QString before = panel();
            const int other = grid->Row() == 3 ? 2 : 3;
            const QRect cell = grid->visualRect(grid->model()->index(other - 1, 1));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QCOMPARE(panel(), before);
            QCOMPARE(Store.GetMode(), TStoreMode(mode));
        }
        // A finish of 0 sends no key.
        if (finish) Key(finish);
        QCOMPARE(Store.GetMode(), smBrowse);

        TGridHeader* header = grid->Header();
        QVERIFY(header->isEnabled());
        // Section 2 holds the price. A click in its middle sorts by price, which the book reports
        // as index IndCost.
        const int price = 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(price) + header->sectionSize(price) / 2,
                                 header->height() / 2));
        QCOMPARE(Store.Goods().GetIndexName(), std::string("IndCost"));
        const int width = header->sectionSize(0);
        DragBorder(header, 0, 15);
        // QTRY_COMPARE waits for the header to apply the drag. Section 0 must end 15 pixels wider
        // than it was.
        QTRY_COMPARE(header->sectionSize(0), width + 15);
    }

    // Full keyboard: the pad keys add and deduct while browsing and leave
    // the edits alone while editing; laptop mode has F12 and F11 only.
    void padShortcuts()
    {
        // Uses the enhanced keyboard set up in init(). ActAdd starts with the keypad plus and F12.
        // While adding, the keypad shortcut is taken off so that a typed plus sign reaches the
        // edit; cancelling puts it back.
        TMainFormStore& w = Open();
        const QKeySequence plus(Qt::KeypadModifier | Qt::Key_Plus), f12(Qt::Key_F12), f11(Qt::Key_F11);
        QCOMPARE(w.ActAdd->shortcuts(), (QList<QKeySequence>{plus, f12}));
        QVERIFY(!w.ActNotebook->isChecked());
        // Menus show the text after the tab as the key's name.
        QCOMPARE(w.ActAdd->text(), QString("Add\tNum +"));
        // The menu shows the keypad minus as a typographic minus sign after the tab, not as a
        // hyphen.
        QCOMPARE(w.ActDed->text(), QString::fromUtf8("Subtract\tNum −"));
        w.ActAdd->trigger();
        QCOMPARE(w.ActAdd->shortcuts(), (QList<QKeySequence>{f12}));
        w.ActCancel->trigger();
        QCOMPARE(w.ActAdd->shortcuts(), (QList<QKeySequence>{plus, f12}));
        // Laptop (notebook) mode clears the enhanced option, keeps only F12 and F11, and drops the
        // key name after the tab from the caption. Adding and cancelling then leave the shortcuts
        // unchanged.
        w.ActNotebook->trigger();
        QVERIFY(!ProgOptions().GetEnhanced());
        QVERIFY(w.ActNotebook->isChecked());
        QCOMPARE(w.ActAdd->shortcuts(), (QList<QKeySequence>{f12}));
        QCOMPARE(w.ActDed->shortcuts(), (QList<QKeySequence>{f11}));
        QCOMPARE(w.ActAdd->text(), QString("Add"));
        w.ActAdd->trigger();
        w.ActCancel->trigger();
        QCOMPARE(w.ActAdd->shortcuts(), (QList<QKeySequence>{f12}));
    }

    void escapePerMode_data()
    {
        // start 0 means Esc is pressed while browsing. Qt::Key_1 in the code column starts a
        // search; the other keys enter edit, insert, add and deduct.
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("closes");
        QTest::newRow("browse closes the window") << 0 << true;
        QTest::newRow("search ends the search") << int(Qt::Key_1) << false;
        QTest::newRow("edit cancels") << int(Qt::Key_F2) << false;
        QTest::newRow("insert cancels") << int(Qt::Key_Insert) << false;
        QTest::newRow("add cancels") << int(Qt::Key_F12) << false;
        QTest::newRow("deduct cancels") << int(Qt::Key_F11) << false;
    }
    void escapePerMode()
    {
        QFETCH(int, start);
        QFETCH(bool, closes);
        TMainFormStore& w = Open();
        w.GridStore->setFocus();
        w.GridStore->SetCol(1);
        // The name shown before any key. Esc from edit, insert, add or deduct must bring back this
        // text.
        const std::string before = w.Panel->EditName->text().toStdString();
        if (start) Key(start);
        if (start) QVERIFY(Store.GetMode() != smBrowse);
        Key(Qt::Key_Escape);
        // Only Esc from browsing closes the window. In every row the store ends browsing with all
        // three goods and no message box.
        QCOMPARE(w.isVisible(), !closes);
        QCOMPARE(Store.GetMode(), smBrowse);
        QCOMPARE(GoodsCount(), 3);
        // A search for "1" moves to goods 11, so after Esc the panel shows the current record's
        // name, not the one read before.
        QCOMPARE(w.Panel->EditName->text().toStdString(), start == Qt::Key_1 ? Store.Goods().Name.GetText() : before);
        QVERIFY(FMessages.Boxes.empty());
    }

    void f2PerColumn_data()
    {
        // Grid columns are 1-based here. F2 on code, name or price focuses that field's edit; any
        // other column focuses the code edit.
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("edit");
        QTest::newRow("code") << 1 << "EditCode";
        QTest::newRow("name") << 2 << "EditName";
        QTest::newRow("price") << 3 << "EditCost";
        QTest::newRow("date") << 4 << "EditCode";
        QTest::newRow("quantity") << 5 << "EditCode";
        QTest::newRow("packs") << 6 << "EditCode";
        QTest::newRow("value") << 7 << "EditCode";
    }
    void f2PerColumn()
    {
        QFETCH(int, col);
        QFETCH(QString, edit);
        TMainFormStore& w = Open();
        w.GridStore->setFocus();
        w.GridStore->SetCol(col);
        Key(Qt::Key_F2);
        QCOMPARE(Store.GetMode(), smEdit);
        QVERIFY(Focus());
        QCOMPARE(Focus()->objectName(), edit);
    }

    // Edit: a new name and price reach the stock book and the grid.
    void editPosts()
    {
        // SelectCode leaves focus on the grid. Column 2 makes F2 focus EditName, as f2PerColumn
        // checks. selectAll makes the typed Cyrillic text replace the old name.
        TMainFormStore& w = Open();
        SelectCode("33");
        w.GridStore->SetCol(2);
        Key(Qt::Key_F2);
        w.Panel->EditName->selectAll();
        Type(QString::fromUtf8("Слива синя"));
        Key(Qt::Key_Return);
        QCOMPARE(Store.GetMode(), smBrowse);
        QCOMPARE(Q(Store.Goods().Name.GetText()), QString::fromUtf8("Слива синя"));
        QCOMPARE(w.Panel->EditName->text(), QString::fromUtf8("Слива синя"));
        // Posting hands focus back to the goods grid, so arrow keys move through it again.
        QCOMPARE(Focus(), static_cast<QWidget*>(w.GridStore));
    }

    // Every cell of the goods grid's current row, joined by "|".
    QString GoodsRowCells() const
    {
        // CellText takes a 0-based row, hence Row() - 1.
        const TDataGridModel* m = FWindow->GridStore->Model();
        QStringList cells;
        for (int c = 0; c < m->ColumnCount(); ++c)
            cells << Q(m->CellText(FWindow->GridStore->Row() - 1, c));
        return cells.join('|');
    }

    // A name and a note pasted from a spreadsheet or a mail are stored as
    // one line: each control character one blank, a CR LF pair one.
    void pastedTextIsOneLine()
    {
        // Insert focuses the code edit. Tab must then land on the name edit before the paste,
        // which the next check confirms.
        TMainFormStore& w = Open();
        Key(Qt::Key_Insert);
        Type("501");
        Key(Qt::Key_Tab);
        QCOMPARE(Focus(), static_cast<QWidget*>(w.Panel->EditName));
        // Clipboard "Two\nlines\tname\r\n" becomes "Two lines name ": the LF, the TAB and the CR
        // LF pair each turn into one blank, which leaves one blank at the end.
        QApplication::clipboard()->setText("Two\nlines\tname\r\n");
        Key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w.Panel->EditName->text(), QString("Two lines name "));
        Key(Qt::Key_Tab);
        Type("1.5");
        Key(Qt::Key_Tab);
        Type("0.33");
        w.Panel->EditNote->setFocus();
        // The CR LF pair and the Unicode line separator each turn into one blank, giving "from the
        // list".
        QApplication::clipboard()->setText("from\r\nthe\u2028list");
        Key(Qt::Key_V, Qt::ControlModifier);
        Key(Qt::Key_Return);
        QCOMPARE(Store.GetMode(), smBrowse);
        TTableStore& g = Store.Goods();
        // The first 16 raw bytes of the stored name are the 14 characters followed by zero bytes.
        // The blank the edit showed at the end is not in the record.
        QCOMPARE(std::string(static_cast<const char*>(g.Name.GetData()), 16), std::string("Two lines name\0\0", 16));
        // The cell is checked between two "|" separators, so a trailing blank or an embedded
        // control character would fail the match.
        QVERIFY2(GoodsRowCells().contains("|Two lines name|"), qPrintable(GoodsRowCells()));
        TTableMoves& m = Store.Moves();
        std::string note = "none";
        // Scans every movement and keeps the note of the last one belonging to the new goods.
        // "none" remains if no movement matches.
        for (m.First(); !m.Eof(); m.Next())
            if (m.IDStore.GetValue() == g.ID.GetValue())
                note = m.Note.GetText();
        QCOMPARE(note, std::string("from the list"));
    }

    // Only the price is edited: the code and the name keep every byte they
    // held, those that show as blanks, a no-break space and blanks at their
    // ends too. The names hold every byte value; the grid shows each on one
    // line.
    void editingThePriceKeepsEveryByteOfTheName()
    {
        // Names are written as raw bytes through SetData, bypassing text entry. The grid must show
        // each as one line, and an edit of only the price must leave every byte of code and name
        // unchanged in the file.
        TTableStore& g = Store.Goods();
        std::vector<std::pair<std::string, std::string>> stored;  // code, name
        // 0x01 first and 0xA0 last, then 40 bytes each, then a short name.
        std::string name;
        // Bytes 1 to 0x27 are 39 bytes; the 0xA0 added below makes 40. Byte 0 is in no name.
        for (int b = 1; b < 0x28; ++b)
            name += char(b);
        stored.push_back({"1\t2", name + "\xA0"});
        // Chunks start at 40, 80, 120, 160, 200 and 240. The last one covers 240 to 255 and so
        // holds 16 bytes. Each code is 0xA0 followed by the chunk's start in decimal.
        for (int from = 0x28; from < 256; from += 40) {
            name.clear();
            for (int b = from; b < std::min(from + 40, 256); ++b)
                name += char(b);
            stored.push_back({"\xA0" + std::to_string(from), name});
        }
        stored.push_back({"9", "\xC1\xE0\xE7\xE0\xA0" "0"});  // "База" no-break space "0"
        for (const auto& [code, bytes] : stored) {
            // Each entry is first inserted as ordinary goods, then its code and name are
            // overwritten from zero-filled buffers of 8 and 40 bytes. Every code and name built
            // here fits those sizes.
            Store.InsertGoods("0", "x", "1.00", "0.33", "1", "");
            char c[8] = {}, n[40] = {};
            std::memcpy(c, code.data(), code.size());
            std::memcpy(n, bytes.data(), bytes.size());
            g.Edit();
            g.Code.SetData(c);
            g.Name.SetData(n);
            g.Post();
        }
        TMainFormStore& w = Open();
        for (const auto& [code, bytes] : stored) {
            // SelectCode matches the code's shown text, so the raw code is converted by
            // Cp1251ToOneLine before the lookup.
            SelectCode(Cp1251ToOneLine(code));
            // No cell of the row may contain a C0 control, DEL or a character from 0x80 to 0x9F.
            QVERIFY(!GoodsRowCells().contains(QRegularExpression("[\\x00-\\x1F\\x7F-\\x9F]")));
            // Column 3 is the price, so F2 focuses EditCost. Typing "5" over the selection posts
            // as 5.00.
            w.GridStore->SetCol(3);
            Key(Qt::Key_F2);
            QCOMPARE(Focus(), static_cast<QWidget*>(w.Panel->EditCost));
            w.Panel->EditCost->selectAll();
            Type("5");
            Key(Qt::Key_Return);
            QCOMPARE(Store.GetMode(), smBrowse);
            QCOMPARE(g.Cost.GetText(), std::string("5.00"));
        }
        // As the data file holds them after the edits.
        Store.Close();
        Store.Open(false, "Data");
        std::map<std::string, std::string> back;
        for (g.First(); !g.Eof(); g.Next())
            back[std::string(g.Code.DataValue(g.Code.GetData()))] = g.Name.DataValue(g.Name.GetData());
        for (const auto& [code, bytes] : stored)
            QCOMPARE(QByteArray::fromStdString(back[code]).toHex(), QByteArray::fromStdString(bytes).toHex());
    }

    void insertWithEmptyCodeAndName()
    {
        // Insert focuses the code edit and sets the price edit to 0.00.
        TMainFormStore& w = Open();
        Key(Qt::Key_Insert);
        QCOMPARE(Store.GetMode(), smInsert);
        QCOMPARE(Focus(), static_cast<QWidget*>(w.Panel->EditCode));
        QCOMPARE(w.Panel->EditCost->text(), QString("0.00"));
        Key(Qt::Key_Enter, Qt::KeypadModifier);  // the pad's Enter posts as well
        QCOMPARE(Store.GetMode(), smBrowse);
        // An empty code and an empty name are both accepted: one more goods record, and no message
        // box.
        QCOMPARE(GoodsCount(), 4);
        QCOMPARE(Store.Goods().Code.GetText(), std::string());
        QCOMPARE(Store.Goods().Name.GetText(), std::string());
        QVERIFY(FMessages.Boxes.empty());
    }

    // Typed in full: code, a Cyrillic name, price, quantity, packs, note.
    void insertTyped()
    {
        TMainFormStore& w = Open();
        Key(Qt::Key_Insert);
        Type("501");
        Key(Qt::Key_Tab);
        Type(QString::fromUtf8("Цукор"));
        Key(Qt::Key_Tab);
        Type("12.5");
        Key(Qt::Key_Tab);
        Type("4");
        Key(Qt::Key_Tab);
        Type("2");
        // The note edit is focused directly, after the packs.
        w.Panel->EditNote->setFocus();
        Type(QString::fromUtf8("з базы"));
        Key(Qt::Key_Return);
        TTableStore& g = Store.Goods();
        QCOMPARE(GoodsCount(), 4);
        // 12.5 becomes 12.50 and 4 becomes 4.00. The sum is price × quantity: 12.50 × 4.00 =
        // 50.00. The 2 packs do not enter the sum.
        QCOMPARE(Q(g.Code.GetText() + "|" + g.Name.GetText() + "|" + g.Cost.GetText() + "|" + g.Weight.GetText() +
                   "|" + g.PCount.GetText() + "|" + g.Sum.GetText()),
                 QString::fromUtf8("501|Цукор|12.50|4.00|2|50.00"));
        QCOMPARE(w.Panel->LbSum->text(), QString("50.00"));
        QCOMPARE(w.Panel->EditNote->text(), QString::fromUtf8("з базы"));
    }

    // The totals stand in the edits when adding starts; the first key
    // replaces them, so the movement books what was typed.
    void addAndDeductBookTheTypedQuantity_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("packs");
        // Goods 11 holds 10.00 and 5 packs. Adding 3 and 2 gives 13.00 and 7; deducting them gives
        // 7.00 and 3.
        QTest::newRow("add") << int(Qt::Key_F12) << "13.00" << "7";
        QTest::newRow("deduct") << int(Qt::Key_F11) << "7.00" << "3";
    }
    void addAndDeductBookTheTypedQuantity()
    {
        QFETCH(int, key);
        QFETCH(QString, weight);
        QFETCH(QString, packs);
        TMainFormStore& w = Open();
        SelectCode("11");
        Key(key);
        QCOMPARE(w.Panel->EditWeight->text(), QString("10.00"));
        QCOMPARE(w.Panel->EditPCount->text(), QString("5"));
        // Adding and deducting start in the weight edit with the current totals shown. Typing
        // replaces the total rather than appending to it.
        QCOMPARE(Focus(), static_cast<QWidget*>(w.Panel->EditWeight));
        Type("3");
        Key(Qt::Key_Tab);
        Type("2");
        Key(Qt::Key_Return);
        QVERIFY2(FMessages.Boxes.empty(), FMessages.Boxes.empty() ? "" : FMessages.Boxes[0].Text.c_str());
        QCOMPARE(Store.GetMode(), smBrowse);
        QCOMPARE(w.Panel->EditWeight->text(), weight);
        QCOMPARE(w.Panel->EditPCount->text(), packs);
        // The insert's own movement plus the one just booked. The current movement holds the
        // amount booked (3.00), not the new total.
        QCOMPARE(w.GridMoves->FilterCount(), 2);
        QCOMPARE(Q(Store.Moves().Weight.GetText()), QString("3.00"));
    }

    // Weighed goods: three receipts of 0.33 at 12.34 are worth 3 x 4.07 =
    // 12.21, less than 12.34 x 0.99; selling all of it is allowed and takes
    // all of the value.
    void weighedGoodsAreSoldToTheLast()
    {
        // The goods starts with 0.33 at 12.34, worth 4.07 (0.33 × 12.34 = 4.0722). Two more
        // receipts of 0.33 follow.
        TMainFormStore& w = Open();
        Key(Qt::Key_Insert);
        Type("4820");
        Key(Qt::Key_Tab);
        Type(QString::fromUtf8("Сир твердий, ваговий"));
        Key(Qt::Key_Tab);
        Type("12.34");
        Key(Qt::Key_Tab);
        Type("0.33");
        Key(Qt::Key_Return);
        for (int i = 0; i < 2; ++i) {
            Key(Qt::Key_F12);
            Type("0.33");
            Key(Qt::Key_Return);
        }
        QCOMPARE(w.Panel->EditWeight->text(), QString("0.99"));
        QCOMPARE(w.Panel->LbSum->text(), QString("12.21"));
        Key(Qt::Key_F11);
        QCOMPARE(Store.GetMode(), smDeduct);
        Type("0.99");
        Key(Qt::Key_Return);
        // Deducting 0.99 takes the whole 12.21 even though 0.99 × 12.34 would be 12.2166. The
        // quantity, the sum and the goods value all end at 0.00.
        QVERIFY2(FMessages.Boxes.empty(), FMessages.Boxes.empty() ? "" : FMessages.Boxes[0].Text.c_str());
        QCOMPARE(Store.GetMode(), smBrowse);
        QCOMPARE(w.Panel->EditWeight->text(), QString("0.00"));
        QCOMPARE(w.Panel->LbSum->text(), QString("0.00"));
        QCOMPARE(Q(Store.Goods().Sum.GetText()), QString("0.00"));
        // The insert, two receipts and one deduction make four movements. The current movement's
        // sum is the full 12.21.
        QCOMPARE(w.GridMoves->FilterCount(), 4);
        QCOMPARE(Q(Store.Moves().Sum.GetText()), QString("12.21"));
        // Nothing is left to sell.
        Key(Qt::Key_F11);
        Type("0.01");
        Key(Qt::Key_Return);
        // A further 0.01 is refused with one "Rest of products" box, and the window stays in
        // deduct mode so the amount can be corrected.
        QCOMPARE(FMessages.Boxes.size(), size_t(1));
        QCOMPARE(Q(FMessages.Boxes[0].Caption), QString("Rest of products"));
        QCOMPARE(Store.GetMode(), smDeduct);
    }

    // store.dat replaced while the program runs (a copy put back by hand):
    // F12 is refused with the engine's message before anything is written.
    void bookingOnAReplacedFileWritesNothing()
    {
        const std::string data = FFolder.path().toStdString() + "/Data/";
        TMainFormStore& w = Open();
        SelectCode("11");
        // The same bytes are written to another file and renamed over store.dat. The contents
        // match, but the data file is now a different file.
        FEnv->SetContents(data + "copy", FEnv->Contents(data + "store.dat"));
        QVERIFY(FEnv->RenameFile(data + "copy", data + "store.dat", true));
        // Both files are read before booking, so the checks below can show that the refused
        // booking wrote no byte to either.
        const std::string goods = FEnv->Contents(data + "store.dat");
        const std::string moves = FEnv->Contents(data + "moves.dat");
        Key(Qt::Key_F12);
        Type("1");
        Key(Qt::Key_Return);
        QCOMPARE(FMessages.Boxes.size(), size_t(1));
        QCOMPARE(Q(FMessages.Boxes[0].Caption), QString("Tarnovell - Execution error"));
        QVERIFY2(Q(FMessages.Boxes[0].Text).startsWith(QString::fromUtf8("Файл данных удален или заменен")),
                 FMessages.Boxes[0].Text.c_str());
        QCOMPARE(FEnv->Contents(data + "moves.dat").size(), moves.size());
        QVERIFY(FEnv->Contents(data + "moves.dat") == moves);
        QVERIFY(FEnv->Contents(data + "store.dat") == goods);
        // The window stays adding after the refusal, and the goods keep only their first movement.
        QCOMPARE(Store.GetMode(), smAdd);
        QCOMPARE(w.GridMoves->FilterCount(), 1);
    }

    void refusedBookingKeepsTheMode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("caption");
        // Goods 22 already holds 40,000,000, so adding 5,000,000 passes the largest quantity.
        // Goods 11 holds 10, so 20 cannot be deducted.
        QTest::newRow("add beyond the largest quantity") << "22" << int(Qt::Key_F12) << "5000000"
                                                       << "Quantity of products";
        QTest::newRow("deduct more than on hand") << "11" << int(Qt::Key_F11) << "20" << "Rest of products";
    }
    void refusedBookingKeepsTheMode()
    {
        QFETCH(QString, code);
        QFETCH(int, key);
        QFETCH(QString, typed);
        QFETCH(QString, caption);
        TMainFormStore& w = Open();
        SelectCode(code.toStdString());
        const TStoreMode mode = key == Qt::Key_F12 ? smAdd : smDeduct;
        Key(key);
        Type(typed);
        // The typed text is read before Return. The refusal must leave the edit exactly as typed.
        const QString shown = w.Panel->EditWeight->text();
        Key(Qt::Key_Return);
        QCOMPARE(FMessages.Boxes.size(), size_t(1));
        QCOMPARE(Q(FMessages.Boxes[0].Caption), caption);
        QCOMPARE(FMessages.Boxes[0].Flags, MB_ICONINFORMATION);
        QCOMPARE(Store.GetMode(), mode);
        QCOMPARE(w.Panel->EditWeight->text(), shown);
        // An information box is shown, the mode is unchanged and no movement is booked: goods 22
        // and 11 each keep their single movement.
        QCOMPARE(w.GridMoves->FilterCount(), 1);
    }

    void deleteQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("count");
        // With Answer 1 (yes) the goods goes, leaving 3. With 2 (no) all four stay.
        QTest::newRow("yes") << 1 << 3;
        QTest::newRow("no") << 2 << 4;
    }
    void deleteQuestion()
    {
        QFETCH(int, answer);
        QFETCH(int, count);
        // A 40-character name with no blanks, so the question has to break it to fit the box.
        const std::string name(40, 'W');
        Store.InsertGoods("44", name, "1.00", "1.00", "1", "");
        TMainFormStore& w = Open();
        SelectCode("44");
        FMessages.Answer = answer;
        Key(Qt::Key_Delete);
        QCOMPARE(FMessages.Boxes.size(), size_t(1));
        const QString text = Q(FMessages.Boxes[0].Text);
        QCOMPARE(Q(FMessages.Boxes[0].Caption), QString("Remove"));
        QVERIFY(text.startsWith("Remove product\r\n(44)  W"));
        QVERIFY(text.endsWith("W\r\nfrom warehouse\r\nand it's movement information?"));
        // The name is broken into pieces no wider than the box's text.
        const QString item = text.section("\r\n", 1, 1).mid(6);
        QCOMPARE(item.count('W'), 40);
        QVERIFY(item.contains(' '));
        const QFontMetrics m(FormMessageBox->font());
        // Every piece between blanks must be narrower than the box's query label, so no piece
        // overflows it.
        for (const QString& piece : item.split(' '))
            QVERIFY(m.horizontalAdvance(piece) < FormMessageBox->LbQuery->width());
        QCOMPARE(GoodsCount(), count);
        QCOMPARE(Store.GetMode(), smBrowse);
        QVERIFY(w.GridStore->isEnabled());
    }

    // A delete that fails on the disk shows the error with its file and
    // reason and browses again: when the goods record cannot go, and when
    // one of its movements cannot, after the goods record went.
    void failedDeleteReturnsToBrowsing_data()
    {
        QTest::addColumn<bool>("sync");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("count");
        // The step is passed to FailWrite or FailSync. When the goods record's write fails, all
        // three goods stay. When a movement's write or flush fails, the goods record is already
        // gone, leaving two.
        QTest::newRow("the goods record's write") << false << 1 << "store.dat" << 3;
        QTest::newRow("its movement's write") << false << 3 << "moves.dat" << 2;
        QTest::newRow("its movement's flush") << true << 2 << "moves.dat" << 2;
    }
    void failedDeleteReturnsToBrowsing()
    {
        QFETCH(bool, sync);
        QFETCH(int, step);
        QFETCH(QString, file);
        QFETCH(int, count);
        TMainFormStore& w = Open();
        SelectCode("11");
        if (sync)
            FEnv->FailSync(step);
        else
            FEnv->FailWrite(step);
        Key(Qt::Key_Delete);
        // Box 0 is the delete question, answered yes by init()'s Answer 1. Box 1 is the error,
        // with a stop icon and "file: " in its text.
        QCOMPARE(FMessages.Boxes.size(), size_t(2));
        QCOMPARE(Q(FMessages.Boxes[1].Caption), QString("Tarnovell - Execution error"));
        QCOMPARE(FMessages.Boxes[1].Flags, MB_ICONSTOP);
        const QString text = Q(FMessages.Boxes[1].Text);
        QVERIFY2(text.contains(file + ": "), qPrintable(text));
        QCOMPARE(GoodsCount(), count);
        QCOMPARE(Store.GetMode(), smBrowse);
        QVERIFY(w.GridStore->isEnabled());
        QVERIFY(w.ActInsert->isEnabled());
        // After the failure the panel shows the record the book now has as current.
        QCOMPARE(w.Panel->EditCode->text().toStdString(), Store.Goods().Code.GetText());
    }

    // A stock operation that raises is shown; the window takes the next
    // key as before.
    void raisingActionLeavesTheWindowUsable()
    {
        TMainFormStore& w = Open();
        Key(Qt::Key_Insert);
        Type("9");
        // Arms a failure for the first write. The second Return below, with nothing armed, must
        // succeed.
        FEnv->FailWrite(1);
        Key(Qt::Key_Return);
        QCOMPARE(FMessages.Boxes.size(), size_t(1));
        QCOMPARE(Q(FMessages.Boxes[0].Caption), QString("Tarnovell - Execution error"));
        // The window stays inserting with the typed code, so Return can retry without retyping.
        QCOMPARE(Store.GetMode(), smInsert);
        QCOMPARE(GoodsCount(), 3);
        Key(Qt::Key_Return);
        QCOMPARE(Store.GetMode(), smBrowse);
        QCOMPARE(GoodsCount(), 4);
        QCOMPARE(w.Panel->EditCode->text(), QString("9"));
    }

    void automaticCode_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("focus");
        // With autogen on and three goods in the book, Insert fills "0004" and moves focus to the
        // name edit. With it off, the code stays empty and keeps the focus.
        QTest::newRow("on") << true << "0004" << "EditName";
        QTest::newRow("off") << false << "" << "EditCode";
    }
    void automaticCode()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, code);
        QFETCH(QString, focus);
        TMainFormStore& w = Open();
        QVERIFY(!w.ActAutogen->isChecked());
        // Triggering the checkable action toggles both its check mark and the stored option.
        if (enabled) w.ActAutogen->trigger();
        QCOMPARE(w.ActAutogen->isChecked(), enabled);
        QCOMPARE(ProgOptions().GetAutogenEnabled(), enabled);
        Key(Qt::Key_Insert);
        QCOMPARE(w.Panel->EditCode->text(), code);
        QCOMPARE(Focus()->objectName(), focus);
    }

    // Letters never reach a search in the code column; digits start one,
    // backspace shortens it and the goods follow the typed code.
    void codeColumnSearch()
    {
        TMainFormStore& w = Open();
        w.GridStore->setFocus();
        w.GridStore->SetCol(1);
        // Letters typed in the code column start no search and change no mode.
        Type("ab");
        QVERIFY(!w.GridStore->Searching());
        QCOMPARE(Store.GetMode(), smBrowse);
        Type("3");
        QVERIFY(w.GridStore->Searching());
        QCOMPARE(Store.GetMode(), smSearch);
        QCOMPARE(w.StatusBar->Text(mpMode), QString("Search product  \"3\""));
        // The search "3" brings the panel to goods 33, and the mode panel shows the typed text in
        // quotes.
        QCOMPARE(w.Panel->EditCode->text(), QString("33"));
        // A letter typed during the search is dropped, so the search text stays "3".
        Type("x");
        QCOMPARE(Q(w.GridStore->SearchText()), QString("3"));
        // Backspace empties the search text, and the mode panel loses the quoted part.
        Key(Qt::Key_Backspace);
        QCOMPARE(w.StatusBar->Text(mpMode), QString("Search product"));
        // Esc ends the search only; the window stays open.
        Key(Qt::Key_Escape);
        QCOMPARE(Store.GetMode(), smBrowse);
        QVERIFY(w.isVisible());
    }

    // F3 outside the code and name columns searches by code; in the name
    // column by name, case aside, Cyrillic included.
    void searchKey()
    {
        Store.InsertGoods("55", "Яблуко", "1.00", "1.00", "1", "");
        TMainFormStore& w = Open();
        w.GridStore->setFocus();
        // Column 3 is the price. F3 there moves to column 1 and searches by code.
        w.GridStore->SetCol(3);
        Key(Qt::Key_F3);
        QCOMPARE(w.GridStore->Col(), 1);
        QCOMPARE(Store.GetMode(), smSearch);
        Key(Qt::Key_Escape);
        w.GridStore->SetCol(2);
        Key(Qt::Key_F3);
        // A lowercase Cyrillic prefix finds the capitalised name, and the goods switch to the name
        // index.
        Type(QString::fromUtf8("ябл"));
        QCOMPARE(w.Panel->EditName->text(), QString::fromUtf8("Яблуко"));
        QCOMPARE(Store.Goods().GetIndexName(), std::string("IndName"));
        Key(Qt::Key_Escape);
        QCOMPARE(Store.GetMode(), smBrowse);
    }

    // Dates no change writes show as damaged, sort after the real ones
    // (F9), keep their movements in view, and a booking gives a real date.
    void damagedDatesShowSortAndBook()
    {
        TTableStore& g = Store.Goods();
        TTableMoves& m = Store.Moves();
        // Walks by code. Goods 11 keeps its date, 22 gets NaN and 33 gets infinity: two different
        // kinds of value no change writes.
        g.SetIndex(g.IndCode.get());
        for (g.First(); !g.Eof(); g.Next()) {
            if (g.Code.GetText() == "11")
                continue;
            g.Edit();
            g.LastDate.SetValue(g.Code.GetText() == "22" ? std::numeric_limits<double>::quiet_NaN()
                                                         : std::numeric_limits<double>::infinity());
            g.Post();
        }
        // The second movement by ID belongs to goods ID 2. Its date is set to negative NaN.
        m.SetIndex(m.IndID.get());
        m.SetRecNo(1);
        QCOMPARE(m.IDStore.GetValue(), 2);
        m.Edit();
        m.MoveDate.SetValue(-std::numeric_limits<double>::quiet_NaN());
        m.Post();
        g.SetIndex(g.IndDate.get());
        TMainFormStore& w = Open();
        const TDataGridModel* model = w.GridStore->Model();
        int dateCol = -1;
        for (int c = 0; c < model->ColumnCount(); ++c)
            if (Q(model->CellText(0, c)).count('/') == 2) dateCol = c;
        QVERIFY(dateCol >= 0);
        const QString damaged = QString("00/00/0000").replace('0', '?');
        const auto order = [&] {
            QString codes;
            for (int r = 0; r < Store.Goods().RecordCount(); ++r)
                codes += Q(model->CellText(r, 0)) + Q(model->CellText(r, dateCol)) + " ";
            return codes;
        };
        w.GridStore->setFocus();
        w.GridStore->SetCol(1);
        // F9 on the code column first switches to the code index. The second F9 on the date column
        // then really re-sorts by date.
        Key(Qt::Key_F9);
        w.GridStore->SetCol(dateCol + 1);
        Key(Qt::Key_F9);
        QCOMPARE(Store.Goods().GetIndexName(), std::string("IndDate"));
        // Goods 11 has a real date and comes first; its date text starts the concatenation after
        // "11".
        QCOMPARE(order().left(4), QString("11") + Q(model->CellText(0, dateCol)).left(2));
        // Both damaged dates sort after the real one: 33 (infinity) and then 22 (NaN) end the
        // list.
        QVERIFY2(order().endsWith("33" + damaged + " 22" + damaged + " "), qPrintable(order()));
        SelectCode("22");
        // The movement with a damaged date still counts among goods 22's movements.
        QCOMPARE(w.GridMoves->FilterCount(), 1);
        Key(Qt::Key_F12);
        Type("1");
        Key(Qt::Key_Return);
        QVERIFY2(FMessages.Boxes.empty(), FMessages.Boxes.empty() ? "" : FMessages.Boxes[0].Text.c_str());
        QCOMPARE(Store.GetMode(), smBrowse);
        QCOMPARE(w.GridMoves->FilterCount(), 2);
        // Booking on 22 gives it a real last date with no "?", leaving only 33 damaged at the end.
        QVERIFY(!Store.Goods().LastDate.GetText().empty());
        QCOMPARE(Q(Store.Goods().LastDate.GetText()).count('?'), 0);
        QVERIFY2(order().endsWith("33" + damaged + " "), qPrintable(order()));
    }

    // By price Pear stands first; by name Apple does: the grid stays on row
    // 1 and the panel still turns to Apple.
    void searchFindsGoodsOnTheSameRow()
    {
        TMainFormStore& w = Open();
        w.GridStore->setFocus();
        // Sorting by price puts Pear (1.00) on row 1.
        w.GridStore->SetCol(3);
        Key(Qt::Key_F9);
        w.GridStore->SetRow(1);
        QCOMPARE(w.Panel->EditName->text(), QString("Pear"));
        w.GridStore->SetCol(2);
        // Typing in the name column searches by name. Apple takes row 1 under that order.
        Type("ap");
        QCOMPARE(w.GridStore->Row(), 1);
        QCOMPARE(w.Panel->EditName->text(), QString("Apple"));
        // The note confirms that the whole panel was refreshed, not only the name.
        QCOMPARE(w.Panel->EditNote->text(), QString("first"));
    }

    // The edit actions on the focused edit; a money edit keeps its shape.
    void editActions_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("result");
        // selected is the number of leading characters selected. Deleting "Apple" from "Apple pie"
        // leaves " pie"; with nothing selected, delete changes nothing.
        QTest::newRow("delete the selection") << "EditName" << "Apple pie" << 5 << "ActEditDelete" << " pie";
        QTest::newRow("delete without a selection") << "EditName" << "Apple" << 0 << "ActEditDelete" << "Apple";
        QTest::newRow("cut") << "EditName" << "Apple pie" << 6 << "ActEditCut" << "pie";
        // Pasting "3" over "12" of "12.50" gives "3.50". Cutting the whole money text leaves
        // "0.00", not an empty edit.
        QTest::newRow("paste into money") << "EditCost" << "12.50" << 2 << "ActEditPaste" << "3.50";
        QTest::newRow("cut from money") << "EditCost" << "12.50" << 5 << "ActEditCut" << "0.00";
        QTest::newRow("no undo in money") << "EditCost" << "12.50" << 0 << "ActEditUndo" << "12.50";
    }
    void editActions()
    {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(int, selected);
        QFETCH(QString, action);
        QFETCH(QString, result);
        TMainFormStore& w = Open();
        // Insert mode makes every edit writable, so the actions can change them.
        Key(Qt::Key_Insert);
        auto* e = w.findChild<QLineEdit*>(edit);
        e->setFocus();
        e->setText(text);
        e->setSelection(0, selected);
        // Every row pastes the same clipboard text "3".
        QApplication::clipboard()->setText("3");
        w.findChild<QAction*>(action)->trigger();
        QCOMPARE(e->text(), result);
    }

    // A copy saved to a folder and read back; a folder without the data is
    // refused with a warning and the window shows the data still open.
    void saveAndRestore()
    {
        QTemporaryDir copy, empty;
        // Copies go to real folders, so the data live on the disk here.
        Store.Close();
        Store.SetEnv(nullptr);
        QDir(FFolder.path() + "/Data").removeRecursively();
        Store.Open(true, "Data");
        for (const char* code : {"11", "22", "33"}) Store.InsertGoods(code, "Goods", "1.00", "1.00", "1", "");
        ProgOptions().SetLastCopy(copy.path().toStdString());
        TMainFormStore& w = Open();
        // The zero-delay timer fires inside the folder dialog's event loop and clicks OK,
        // accepting the folder the dialog starts at. That is the last copy folder set just above.
        // trigger() returns once the dialog has closed.
        auto chooseStart = [] {
            QTimer::singleShot(0, [] {
                if (auto* dialog = dynamic_cast<TFolderBrowser*>(QApplication::activeModalWidget()))
                    dialog->OkButton()->click();
            });
        };
        chooseStart();
        w.ActSaveAs->trigger();
        QCOMPARE(FMessages.Boxes.size(), size_t(1));
        QCOMPARE(Q(FMessages.Boxes[0].Caption), QString("Backup data"));
        QVERIFY2(Q(FMessages.Boxes[0].Text).startsWith("Data backup is successful to the folder\r\n"), FMessages.Boxes[0].Text.c_str());
        QCOMPARE(FMessages.Boxes[0].Flags, MB_ICONINFORMATION);

        // Added after the copy, so the restore below must drop it.
        Store.InsertGoods("77", "Quince", "1.00", "1.00", "1", "");
        w.GridStore->Reload();
        chooseStart();
        w.ActRestoreBase->trigger();
        QCOMPARE(FMessages.Boxes.size(), size_t(2));
        QCOMPARE(Q(FMessages.Boxes[1].Caption), QString("Restoration from a backup"));
        QCOMPARE(FMessages.Boxes[1].Flags, MB_ICONINFORMATION);
        // The restore brings back the three copied goods. The grid shows one row more than the
        // record count.
        QCOMPARE(GoodsCount(), 3);
        QCOMPARE(w.GridStore->RowCount(), 4);
        QCOMPARE(w.Panel->EditCode->text().toStdString(), Store.Goods().Code.GetText());
        QCOMPARE(ProgOptions().GetLastCopy(), copy.path().toStdString());

        // A folder with no data. Restoring from it is refused with a warning icon, the open data
        // stay as they were, and the last copy option keeps the chosen folder.
        ProgOptions().SetLastCopy(empty.path().toStdString());
        chooseStart();
        w.ActRestoreBase->trigger();
        QCOMPARE(FMessages.Boxes.back().Flags, MB_ICONEXCLAMATION);
        QVERIFY(Q(FMessages.Boxes.back().Text).startsWith("An error occured while restoring files from the folder"));
        QCOMPARE(GoodsCount(), 3);
        QCOMPARE(w.Panel->EditCode->text().toStdString(), Store.Goods().Code.GetText());
        QCOMPARE(Store.GetMode(), smBrowse);
        QCOMPARE(ProgOptions().GetLastCopy(), empty.path().toStdString());
        // This test closes its own window and store and removes its Data folder. cleanup() runs
        // after it.
        FWindow.reset();
        Store.Close();
        QDir(FFolder.path() + "/Data").removeRecursively();
    }

    // A copy whose files do not open is not restored: one box says so, and
    // the data in use stay open.
    void damagedCopyIsRefusedWithOneBox()
    {
        QTemporaryDir copy;
        Store.Close();
        Store.SetEnv(nullptr);
        QDir(FFolder.path() + "/Data").removeRecursively();
        Store.Open(true, "Data");
        for (const char* code : {"11", "22"}) Store.InsertGoods(code, "Goods", "1.00", "1.00", "1", "");
        // Both data files exist in the copy but hold plain text, so they cannot open as data
        // files.
        for (const char* name : {"/store.dat", "/moves.dat"}) {
            QFile f(copy.path() + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("a spreadsheet saved under the name");
        }
        ProgOptions().SetLastCopy(copy.path().toStdString());
        TMainFormStore& w = Open();
        // File, Restore... with the mouse; the folder dialog starts at the copy.
        const QRect file = w.menuBar()->actionGeometry(w.MenuFile->menuAction());
        QTest::mouseClick(w.menuBar(), Qt::LeftButton, {}, file.center());
        QTRY_VERIFY(w.MenuFile->isVisible());
        // Queued before the click, so it fires inside the folder dialog that the restore opens,
        // and accepts the copy folder.
        QTimer::singleShot(0, [] {
            if (auto* dialog = dynamic_cast<TFolderBrowser*>(QApplication::activeModalWidget()))
                dialog->OkButton()->click();
        });
        QTest::mouseClick(w.MenuFile, Qt::LeftButton, {}, w.MenuFile->actionGeometry(w.ActRestoreBase).center());
        QTRY_VERIFY(!w.MenuFile->isVisible());
        QCOMPARE(FMessages.Boxes.size(), size_t(1));
        // Exactly one box, with the restore-failed text and a stop icon. The two goods in use stay
        // open.
        QCOMPARE(FMessages.Boxes[0].Text, TextTable[SlotRestoredOpenFailed]);
        QCOMPARE(Q(FMessages.Boxes[0].Caption), QString("Restoration from a backup"));
        QCOMPARE(FMessages.Boxes[0].Flags, MB_ICONSTOP);
        QCOMPARE(GoodsCount(), 2);
        QCOMPARE(w.GridStore->RowCount(), 3);
        QCOMPARE(Store.GetMode(), smBrowse);
        FWindow.reset();
        Store.Close();
        QDir(FFolder.path() + "/Data").removeRecursively();
    }

    void sortByColumn()
    {
        TMainFormStore& w = Open();
        w.GridStore->setFocus();
        // Column 5 is the quantity. F9 there sorts by IndWeight, which puts 33 (1.00) on row 1.
        w.GridStore->SetCol(5);
        Key(Qt::Key_F9);
        QCOMPARE(Store.Goods().GetIndexName(), std::string("IndWeight"));
        w.GridStore->SetRow(1);
        QCOMPARE(w.Panel->EditCode->text(), QString("33"));
    }

    // Choosing a row shows its goods and selects its newest movement.
    void rowShowsGoodsAndLastMovement()
    {
        // Makes goods 11 current by code, so AddGoods books a second movement on it with the note
        // "second".
        Store.Goods().SetIndex(Store.Goods().IndCode.get());
        Store.Goods().SetRecNo(0);
        Store.AddGoods("1.00", "1", "second");
        TMainFormStore& w = Open();
        w.GridStore->setFocus();
        w.GridStore->SetCol(2);
        w.GridStore->SetRow(1);
        QCOMPARE(w.Panel->EditCode->text(), QString("11"));
        QCOMPARE(w.GridMoves->FilterCount(), 2);
        // Choosing the row selects the newest movement, row 2 of two, and shows its note.
        QCOMPARE(w.GridMoves->Row(), 2);
        QCOMPARE(w.Panel->EditNote->text(), QString("second"));
        w.GridMoves->SetRow(1);
        QCOMPARE(w.Panel->EditNote->text(), QString("first"));
        // Another column of the same row leaves the panel as it is.
        w.Panel->EditName->setText("typed");
        w.GridStore->SetCol(3);
        QCOMPARE(w.Panel->EditName->text(), QString("typed"));
        w.GridStore->SetRow(2);
        QCOMPARE(w.Panel->EditCode->text(), QString("22"));
        QCOMPARE(w.Panel->EditName->text(), QString("Pear"));
        QCOMPARE(w.Panel->EditNote->text(), QString());
    }

    // Each column shows its own field under its own caption. The goods
    // weighed and valued apart from each other, so that no two amounts
    // read alike; chosen by a click on their row.
    void columnsShowTheirFields()
    {
        // Quince is priced 1.50 with quantity 2.75, worth 1.50 × 2.75 = 4.125, shown as 4.13. No
        // two amounts look alike, so each caption can only match its own field.
        Store.InsertGoods("44", "Quince", "1.50", "2.75", "7", "");
        TMainFormStore& w = Open();
        // Finds a column by its header caption. When no caption matches, it returns a text naming
        // the caption, so the failed compare says which column is missing.
        auto cell = [](const TDataGrid* grid, int row, const QString& caption) {
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                if (grid->model()->headerData(c, Qt::Horizontal).toString() == caption)
                    return grid->model()->data(grid->model()->index(row, c)).toString();
            return QString("no column " + caption);
        };
        int row = 0;
        while (row < w.GridStore->model()->rowCount() && cell(w.GridStore, row, "Code") != "44") ++row;
        // Model column 1 is the name. Clicking it makes the row current.
        const QRect name = w.GridStore->visualRect(w.GridStore->model()->index(row, 1));
        QTest::mouseClick(w.GridStore->viewport(), Qt::LeftButton, {}, name.center());
        QCOMPARE(w.Panel->EditCode->text(), QString("44"));

        // The grids show the day of a date and time.
        const QString day = Q(Store.Goods().LastDate.GetText()).section(' ', 0, 0);
        const std::pair<const char*, QString> goods[] = {
            {"Code", "44"}, {"Name", "Quince"}, {"Price", "1.50"}, {"Date", day},
            {"Qnt", "2.75"}, {"Pks", "7"},      {"Cost", "4.13"}};
        for (auto [caption, text] : goods) QCOMPARE(cell(w.GridStore, row, caption), text);
        const std::pair<const char*, QString> moves[] = {
            {"Date", day}, {"Mov", "+"}, {"Qnt", "2.75"}, {"Pks", "7"}, {"Sum", "4.13"}};
        QCOMPARE(w.GridMoves->FilterCount(), 1);
        for (auto [caption, text] : moves) QCOMPARE(cell(w.GridMoves, 0, caption), text);
    }

    // A new palette recolours the read-only edits at once, from its own
    // window and highlight colours.
    void paletteChangeRecoloursReadOnlyEdits()
    {
        TMainFormStore& w = Open();
        const QPalette old = QApplication::palette();
        QPalette p = old;
        p.setColor(QPalette::Base, QColor(200, 100, 0));
        p.setColor(QPalette::Highlight, QColor(0, 0, 100));
        QApplication::setPalette(p);
        // The expected colour is 70% of Base plus 30% of Highlight for each channel: 0.7×200+0.3×0
        // = 140, 0.7×100+0.3×0 = 70, 0.7×0+0.3×100 = 30. QTRY waits for the palette change to
        // reach the panel.
        QTRY_COMPARE(w.Panel->ReadOnlyColor(), QColor(140, 70, 30));
        QCOMPARE(w.Panel->EditCode->palette().color(QPalette::Base), QColor(140, 70, 30));
        // In edit mode the code edit becomes writable and takes the new Base colour. The weight
        // edit stays read-only and keeps the mixed colour.
        Key(Qt::Key_F2);
        QCOMPARE(w.Panel->EditCode->palette().color(QPalette::Base), QColor(200, 100, 0));
        QCOMPARE(w.Panel->EditWeight->palette().color(QPalette::Base), QColor(140, 70, 30));
        // The application palette is global, so it is put back before the next test.
        QApplication::setPalette(old);
    }

    void emptyStockShowsZeros()
    {
        Store.Goods().Empty();
        TMainFormStore& w = Open();
        // With no goods, code and name are empty, the money and quantity fields read 0.00, and
        // packs reads 0.
        QCOMPARE(w.Panel->EditCode->text() + "|" + w.Panel->EditName->text() + "|" + w.Panel->EditCost->text() + "|" +
                     w.Panel->EditWeight->text() + "|" + w.Panel->EditPCount->text() + "|" + w.Panel->LbSum->text(),
                 QString("||0.00|0.00|0|0.00"));
        QCOMPARE(w.GridMoves->FilterCount(), 0);
    }

    void layoutRestored_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("used");
        // Judged by these rows, a stored size is used only when it is at least 780 wide and 514
        // high. 779 or 513 fall back.
        QTest::newRow("first start") << 0 << 0 << false;
        QTest::newRow("779 wide") << 779 << 600 << false;
        QTest::newRow("513 high") << 900 << 513 << false;
        QTest::newRow("780 x 514") << 780 << 514 << true;
        QTest::newRow("larger") << 1000 << 700 << true;
    }
    void layoutRestored()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, used);
        TProgOptions& o = ProgOptions();
        o.SetLeft(5);
        o.SetTop(7);
        o.SetWidth(width);
        o.SetHeight(height);
        // The window is checked right after construction, without being shown, so only the
        // geometry read from the options counts.
        auto w = std::make_unique<TMainFormStore>();
        const QSize screen = QGuiApplication::primaryScreen()->size();
        // A rejected size gives a window of MainMinWidth × MainMinHeight, centred on the primary
        // screen.
        const QRect expected = used ? QRect(5, 7, width, height)
                                    : QRect(screen.width() / 2 - MainMinWidth / 2,
                                            screen.height() / 2 - MainMinHeight / 2, MainMinWidth, MainMinHeight);
        QCOMPARE(w->geometry(), expected);
    }

    void layoutSaved()
    {
        TMainFormStore& w = Open();
        w.setGeometry(20, 30, 900, 600);
        // Resizes section 0 by the difference needed to make it exactly 80 pixels wide.
        w.GridStore->Header()->WMSectionWidthChange(0, 80 - w.GridStore->Header()->sectionSize(0));
        w.ActExit->trigger();
        QVERIFY(!w.isVisible());
        TProgOptions& o = ProgOptions();
        // ActExit hides the window and stores its geometry and column widths in the options.
        QCOMPARE(QRect(o.GetLeft(), o.GetTop(), o.GetWidth(), o.GetHeight()), w.geometry());
        const std::vector<int> store = {o.GetStoreCodeWidth(),  o.GetStoreNameWidth(),   o.GetStoreCostWidth(),
                                        o.GetStoreDateWidth(),  o.GetStoreWeightWidth(), o.GetStoreCountPWidth(),
                                        o.GetStoreSumWidth()};
        // A section holds the column and its grid line.
        for (int i = 0; i < 7; ++i) QCOMPARE(store[size_t(i)], w.GridStore->Header()->sectionSize(i) - 1);
        // Section 0 was set to 80, so the stored code width is 79.
        QCOMPARE(o.GetStoreCodeWidth(), 79);
        const std::vector<int> moves = {o.GetMovesDateWidth(), o.GetMovesMoveWidth(), o.GetMovesWeightWidth(),
                                        o.GetMovesCountPWidth(), o.GetMovesSumWidth()};
        for (int i = 0; i < 5; ++i) QCOMPARE(moves[size_t(i)], w.GridMoves->Header()->sectionSize(i) - 1);
        // A new window reads the stored values back: the same geometry, and a section of 80 from
        // the stored 79.
        auto again = std::make_unique<TMainFormStore>();
        QCOMPARE(again->geometry(), QRect(20, 30, 900, 600));
        QCOMPARE(again->GridStore->Header()->sectionSize(0), 80);
    }

    // Widths the user left come back as they were stored, restart after
    // restart, narrow ones included.
    void widthsSurviveRestarts()
    {
        TProgOptions& o = ProgOptions();
        auto widths = [&o] {
            return std::vector<int>{o.GetStoreCodeWidth(),   o.GetStoreNameWidth(),   o.GetStoreCostWidth(),
                                    o.GetStoreDateWidth(),   o.GetStoreWeightWidth(), o.GetStoreCountPWidth(),
                                    o.GetStoreSumWidth(),    o.GetMovesDateWidth(),   o.GetMovesMoveWidth(),
                                    o.GetMovesWeightWidth(), o.GetMovesCountPWidth(), o.GetMovesSumWidth()};
        };
        TMainFormStore& first = Open();
        first.setGeometry(20, 30, 900, 600);
        // Halves the price section of the goods grid and cuts a third from the movements grid's
        // date section, so some stored widths are narrow.
        DragBorder(first.GridStore->Header(), 2, -first.GridStore->Header()->sectionSize(2) / 2);
        DragBorder(first.GridMoves->Header(), 0, -first.GridMoves->Header()->sectionSize(0) / 3);
        // Closing the window stores the widths.
        first.close();
        const std::vector<int> stored = widths();
        for (int restart = 0; restart < 3; ++restart) {
            // Each restart opens a window over the stored widths and closes it, storing them
            // again. The set must match the first one exactly every time.
            Open().close();
            QCOMPARE(widths(), stored);
        }
    }

    // File, Printer... asks the system each time: with no printer it says
    // there is none; a printer that came since opens the printer set-up, and
    // one gone since is no longer offered.
    void printerSetupAsksTheSystemEachTime()
    {
        TMainFormStore& w = Open();
        int dialogs = 0;
        // Clears the recorded boxes and queues a timer that rejects the print dialog and counts it
        // if one is open. It then triggers File, Printer...
        auto printerSetup = [&] {
            FMessages.Boxes.clear();
            QTimer::singleShot(0, [&] {
                if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                    ++dialogs;
                    dialog->reject();
                }
            });
            w.ActPrinter->trigger();
        };
        printerSetup();
        QCOMPARE(dialogs, 0);
        QCOMPARE(FMessages.Boxes.size(), size_t(1));
        // With no printer listed, a box says so in English and no dialog opens.
        QCOMPARE(FMessages.Boxes[0].Text, std::string("There are no printers installed on the system!"));
        QCOMPARE(FMessages.Boxes[0].Caption, std::string("Print"));
        // One printer listed gives one dialog and no box. Once the list is empty again, the box
        // returns and the dialog count stays at 1.
        FPrinters.List = {"Office"};
        printerSetup();
        QCOMPARE(dialogs, 1);
        QVERIFY(FMessages.Boxes.empty());
        FPrinters.List.clear();
        printerSetup();
        QCOMPARE(dialogs, 1);
        QCOMPARE(FMessages.Boxes.size(), size_t(1));
    }

    // Every text of the window and its dialogs changes with the language;
    // none of the English ones stays.
    void languageSwitch()
    {
        TMainFormStore& w = Open();
        w.SetMode(smBrowse);
        // Collects every visible text by a stable key: action captions and their hints under the
        // object name, menus, the panel labels, each grid column header, the mode panel, a word
        // from the clock, and three dialog titles.
        auto texts = [&w] {
            std::map<QString, QString> t;
            for (QAction* a : w.findChildren<QAction*>()) {
                if (a->objectName().isEmpty()) continue;
                t[a->objectName()] = a->text();
                t[a->objectName() + ".hint"] = a->statusTip();
            }
            for (QMenu* m : w.findChildren<QMenu*>()) {
                t[m->objectName()] = m->menuAction()->text();
            }
            for (QLabel* l : w.Client->findChildren<QLabel*>()) t[l->objectName()] = l->text();
            for (TDataGrid* g : {static_cast<TDataGrid*>(w.GridStore), static_cast<TDataGrid*>(w.GridMoves)})
                for (int c = 0; c < g->model()->columnCount(); ++c)
                    t[g->objectName() + QString::number(c)] = g->model()->headerData(c, Qt::Horizontal).toString();
            t["mode"] = w.StatusBar->Text(mpMode);
            // The third blank-separated word of the clock's text before its first comma, which
            // must change with the language.
            t["clock"] = w.StatusBar->Text(mpClock).section(',', 0, 0).section(' ', 2, 2);
            t["stat"] = w.FormStat()->windowTitle();
            t["about"] = w.FormAbout()->windowTitle();
            t["pass"] = w.FormPassChange()->windowTitle();
            return t;
        };
        const auto english = texts();
        QCOMPARE(english.at("ActInsert"), QString("New"));
        QCOMPARE(english.at("MenuFile"), QString("File"));
        w.ActSelectUkrLang->trigger();
        QCOMPARE(ProgOptions().GetLanguage(), langUkrainian);
        QVERIFY(w.ActSelectUkrLang->isChecked());
        QVERIFY(!w.ActSelectEngLang->isChecked());
        const auto ukrainian = texts();
        QCOMPARE(ukrainian.at("ActInsert"), QString::fromStdString(TextTable[SlotInsertCaption]));
        int compared = 0;
        for (const auto& [key, text] : english) {
            // Empty texts are skipped, and so are the English language item and LbSum. More than
            // 90 compared texts shows the collection did not come out nearly empty.
            if (text.isEmpty() || key == "ActSelectEngLang" || key == "LbSum") continue;
            QVERIFY2(ukrainian.at(key) != text, qPrintable(key + " stays " + text));
            ++compared;
        }
        QVERIFY(compared > 90);
        // The mode panel uses the new language's name for a mode entered after the switch.
        w.SetMode(smAdd);
        QCOMPARE(w.StatusBar->Text(mpMode), Q(TextTable.ModeNames[smAdd]));
        w.ActSelectEngLang->trigger();
        w.SetMode(smBrowse);
        // Switching back to English restores every collected text exactly.
        QCOMPARE(texts(), english);
        QCOMPARE(ProgOptions().GetLanguage(), langEnglish);
    }

    // The language is chosen with the mouse through File and its language
    // menu; every action and menu of the table then carries the language's
    // caption and hint, and the keys of the table.
    void actionTable_data()
    {
        QTest::addColumn<int>("language");
        // The language value also indexes the choice array, so the rows follow its order: Russian,
        // Ukrainian, English.
        QTest::newRow("russian") << int(langRussian);
        QTest::newRow("ukrainian") << int(langUkrainian);
        QTest::newRow("english") << int(langEnglish);
    }
    void actionTable()
    {
        QFETCH(int, language);
        TMainFormStore& w = Open();
        QAction* const choice[] = {w.ActSelectRusLang, w.ActSelectUkrLang, w.ActSelectEngLang};
        auto click = [](QWidget* menu, QAction* item) {
            // A menu bar and a menu each report an item's rectangle through their own
            // actionGeometry.
            const QRect r = qobject_cast<QMenuBar*>(menu) ? static_cast<QMenuBar*>(menu)->actionGeometry(item)
                                                          : static_cast<QMenu*>(menu)->actionGeometry(item);
            QTest::mouseClick(menu, Qt::LeftButton, {}, r.center());
        };
        click(w.menuBar(), w.MenuFile->menuAction());
        QTRY_VERIFY(w.MenuFile->isVisible());
        click(w.MenuFile, w.MenuLang->menuAction());
        QTRY_VERIFY(w.MenuLang->isVisible());
        click(w.MenuLang, choice[language]);
        // Choosing the language closes the whole menu chain. Only the chosen item stays checked.
        QTRY_VERIFY(!w.MenuFile->isVisible());
        QCOMPARE(ProgOptions().GetLanguage(), TLanguage(language));
        for (int other = 0; other < 3; ++other) QCOMPARE(choice[other]->isChecked(), other == language);

        std::set<QString> names;
        for (const TMainAction& row : MainActions()) {
            // Every table row names a window member through a pointer to member. The member must
            // exist and carry the row's name as its object name.
            QAction* act = w.*row.Member;
            QVERIFY2(act, row.Name);
            QCOMPARE(act->objectName(), QString(row.Name));
            // insert() fails on a repeated name, so no two rows share one.
            QVERIFY2(names.insert(row.Name).second, row.Name);
            QVERIFY2(!TextTable[row.Caption].empty() && !TextTable[row.Hint].empty(), row.Name);
            // The text before the tab must equal the caption. The key name after it is checked in
            // padShortcuts.
            QCOMPARE(act->text().section('\t', 0, 0), Q(TextTable[row.Caption]));
            QCOMPARE(act->statusTip(), Q(TextTable[row.Hint]));
            QCOMPARE(act->isCheckable(), row.Checkable);
            // Esc belongs to the one action the mode gives it.
            for (const QKeySequence& key : row.Keys)
                if (key != QKeySequence(Qt::Key_Escape)) QVERIFY2(act->shortcuts().contains(key), row.Name);
        }
        // The number of unique row names must equal the window's action count, so every action
        // added to the window has a row.
        QCOMPARE(int(names.size()), int(w.actions().size()));
        QVERIFY(w.ActExit->shortcuts().contains(QKeySequence(Qt::Key_Escape)));
        for (const TMainMenu& row : MainMenus()) {
            QAction* item = (w.*row.Member)->menuAction();
            QVERIFY(!TextTable[row.Caption].empty());
            QCOMPARE(item->text(), Q(TextTable[row.Caption]));
            QCOMPARE(item->statusTip(), Q(TextTable[row.Hint]));
        }
    }

    // Qt's own dialogs and buttons follow the interface language.
    void qtDialogTexts()
    {
        // Skipped where Qt's Ukrainian base translation is missing, because the checks below need
        // it.
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_uk.qm"))
            QSKIP("Qt's translations are not installed");
        TMainFormStore& w = Open();
        w.ActSelectUkrLang->trigger();
        // After switching to Ukrainian, Qt's own file-dialog and button texts translate. Switching
        // back to English returns the source texts.
        QVERIFY(QCoreApplication::translate("QFileDialog", "New Folder") != "New Folder");
        QVERIFY(QCoreApplication::translate("QPlatformTheme", "Cancel") != "Cancel");
        w.ActSelectRusLang->trigger();
        const QString russian = QCoreApplication::translate("QPlatformTheme", "Cancel");
        QVERIFY(russian != "Cancel");
        w.ActSelectEngLang->trigger();
        QCOMPARE(QCoreApplication::translate("QFileDialog", "New Folder"), QString("New Folder"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Cancel"));
    }

    // Hints go to the first status panel; the others keep their place.
    void statusPanels()
    {
        const TDateTime before = Now();
        TMainFormStore& w = Open();
        QStatusTipEvent tip("Enter a new product");
        // A status tip sent to the window lands in the hint panel with a leading blank.
        QApplication::sendEvent(&w, &tip);
        QCOMPARE(w.StatusBar->Text(mpHint), QString(" Enter a new product"));
        const QString clock = w.StatusBar->Text(mpClock);
        QVERIFY(clock.startsWith(' '));
        // The clock was set between the two readings, on one side of a minute's turn.
        const auto shown = [&clock](TDateTime at) {
            // Formats a time and swaps in the clock's last four characters, so only the part
            // before them is compared.
            return Q(FormatDateTimeText(at)).left(clock.size() - 4) + clock.right(4);
        };
        // The clock was set between the two readings. If it does not match the first reading, a
        // minute turned, and it must match the second.
        if (clock != shown(before)) QCOMPARE(clock, shown(Now()));
        const int wide = w.StatusBar->PanelWidth(mpMode);
        w.resize(w.width() + 100, w.height());
        // Widening the window by 100 widens the mode panel by 100. The hint panel stays at 280.
        QTRY_COMPARE(w.StatusBar->PanelWidth(mpMode), wide + 100);
        QCOMPARE(w.StatusBar->PanelWidth(mpHint), 280);
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestQMainForm)
#include "TestQMainForm.moc"
