// The wizard offscreen, under each font set-up: its pages and navigation,
// the language switch, the summary, the folder button, a whole installation
// and its failure, the close box while a step runs, the transparent check
// boxes and the display of an error that escapes a handler.

#include "FontSetups.h"
#include "SetupTestHome.h"
#include "UConfirm.h"
#include "UException.h"
#include "UExceptions.h"
#include "UFolderBrowser.h"
#include "UNamSelDir.h"
#include "USetupMainForm.h"
#include "USetupTextConst.h"
#include "UTranspCheckBox.h"
#include "UVersionInfo.h"
#include "WhenShown.h"
#include "WizardTestKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <memory>
#include <stdexcept>
#include <sys/stat.h>

using namespace tv;

namespace {

// Converts a setup text to the form a Qt control holds, turning each CR LF pair into a bare LF so
// that table texts compare equal to what the labels and memos show.
QString Q(const std::string& s) { return QString::fromStdString(s).replace("\r\n", "\n"); }

// Whether every line of the label fits the 321 px of the page's column:
// a label that wraps its lines is no wider than the column.
bool Fits(const QLabel* label)
{
    // A wrapping label breaks its text to its own contents width, so only that width is measured;
    // for example, a contents rect 330 px wide fails even when every word would fit.
    if (label->wordWrap())
        return label->contentsRect().width() <= 321;
    // An unwrapped label is measured line by line with its own font, so a larger window font that
    // widens any one line past the column fails at once.
    for (const QString& line : label->text().split('\n'))
        if (label->fontMetrics().horizontalAdvance(line) > 321)
            return false;
    // Besides each line's width, the unwrapped label's right edge must lie within 600 px of the
    // form's left.
    return label->x() + label->width() <= 600;
}

} // namespace

// Qt Test class driving a TWizard offscreen; each slot builds its own wizard, so no state passes
// between slots except the globals that a slot sets and checks itself (default locale, current
// folder, RunAfterSetup, ProgramToRun). Slots with a _data companion run once per row.
class TestSetupMainForm : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the page number, the object names visible there in top-to-bottom order, their
    // expected tops in the same order, the Next button text, whether Back shows and the bottom
    // hint text.
    void pages_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QList<int>>("tops");
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("back");
        QTest::addColumn<QString>("hint");
        // The version and description labels head every page, so each row starts with them.
        const QStringList common = {"LbVersion", "LbDescript"};
        QTest::newRow("1 language") << 1 << (common + QStringList{"LbLang", "ComboBoxLang"})
                                    << QList<int>{25, 38, 120, 135} << "Next >" << false
                                    << "\nTo continue the installation click Next >";
        QTest::newRow("2 licence") << 2 << (common + QStringList{"LbLicense", "MemoLicense"})
                                   << QList<int>{25, 38, 90, 105} << "Agree" << true
                                   << "If you agree with the conditions of the license agreement\nclick Agree. If you "
                                      "disagree, click Cancel";
        QTest::newRow("3 folder") << 3
                                  << (common + QStringList{"LbPath", "EditPath", "BtnBrowse", "CbMenuasTransparent",
                                                           "CbDesktopasTransparent"})
                                  << QList<int>{25, 38, 100, 115, 113, 180, 205} << "Next >" << true
                                  << "\nTo continue the installation click Next >";
        QTest::newRow("4 summary") << 4 << (common + QStringList{"LbProgress", "MemoProgress", "CbExec"})
                                   << QList<int>{25, 38, 90, 105, 280} << "Install" << true
                                   << "\nTo continue the installation click Install";
    }

    // Walks to the row's page with page - 1 Next steps, then checks positions, visibility, button
    // texts and the hint; the memo bottoms are checked last.
    void pages()
    {
        QFETCH(int, page);
        QFETCH(QStringList, shown);
        QFETCH(QList<int>, tops);
        QFETCH(QString, next);
        QFETCH(bool, back);
        QFETCH(QString, hint);
        TWizard w;
        w.Next(page - 1);
        QCOMPARE(w.Form->Page(), page);
        const QStringList all = {"LbVersion", "LbDescript", "LbLang", "ComboBoxLang", "LbLicense", "MemoLicense",
                                 "LbPath", "EditPath", "BtnBrowse", "CbMenuasTransparent", "CbDesktopasTransparent",
                                 "LbProgress", "MemoProgress", "CbExec"};
        // A control stands at its top unless the label above it takes more
        // room there: then it and those after it stand lower, below that label.
        const QLabel* above = nullptr;
        // Latches once any control sat below its listed top; from then on every later control only
        // has to be at or below its top and below the label above it.
        bool moved = false;
        for (const QString& name : shown) {
            auto* control = w.Form->findChild<QWidget*>(name);
            QVERIFY2(control, qPrintable(name));
            // The tops list is parallel to shown, so the name's index picks its top; page 3 has
            // seven names and seven tops.
            const int top = tops[shown.indexOf(name)];
            // A label's text starts there; the label may reach left of it.
            const int margin = qobject_cast<const QLabel*>(control) ? control->contentsMargins().left() : 0;
            // Every control starts at x 260 except the browse button at 506; for a label the left
            // contents margin is added, so the test compares where its text starts, not its frame.
            QCOMPARE(control->x() + margin, name == "BtnBrowse" ? 506 : 260);
            // With no label seen yet the bottom counts as 0, so the first control must sit exactly
            // at its top; on page 1 LbVersion must be at 25, and LbDescript at 38 only if
            // LbVersion ends by 38.
            const int aboveBottom = above ? above->y() + above->height() : 0;
            if (aboveBottom <= top && !moved)
                QCOMPARE(control->y(), top);
            else
                QVERIFY2(control->y() >= std::max(top, aboveBottom),
                         qPrintable(QString("%1 at %2 of %3").arg(name).arg(control->y()).arg(top)));
            moved = moved || control->y() != top;
            // Only labels push later controls down: on page 3 the browse button (top 113) is still
            // measured against LbPath, not against EditPath above it in the list.
            if (auto* label = qobject_cast<const QLabel*>(control)) above = label;
        }
        // Every control of every page is checked, so a control left visible from another page
        // fails here too.
        for (const QString& name : all) {
            auto* control = w.Form->findChild<QWidget*>(name);
            QVERIFY2(control, qPrintable(name));
            QCOMPARE(control->isVisible(), shown.contains(name));
        }
        QCOMPARE(w.Form->BtnNext->text(), next);
        QVERIFY(w.Form->BtnNext->isVisible());
        QCOMPARE(w.Form->BtnBack->isVisible(), back);
        QCOMPARE(w.Form->BtnCancel->text(), QString("Cancel"));
        QCOMPARE(w.Form->LbComplete->text(), hint);
        // A memo moved down keeps its bottom, above the bottom hint.
        const int hintTop = w.Form->LbComplete->y() - 2;
        if (page == 2)
            QCOMPARE(w.Form->MemoLicense->y() + w.Form->MemoLicense->height(), std::min(105 + 190, hintTop));
        if (page == 4)
            QCOMPARE(w.Form->MemoProgress->y() + w.Form->MemoProgress->height(), std::min(105 + 170, hintTop));
    }

    // From page 4 three Back clicks must pass through pages 3, 2 and 1 in turn, and page 1 hides
    // Back.
    void backGoesThePagesDown()
    {
        TWizard w;
        w.Next(3);
        for (const int page : {3, 2, 1}) {
            w.Form->BtnBack->click();
            QCOMPARE(w.Form->Page(), page);
        }
        QVERIFY(!w.Form->BtnBack->isVisible());
    }

    // index is the language's position in the combo box; code picks the text table the test
    // expects: 0 Russian, 1 Ukrainian, 2 English.
    void languageRelabelsEveryControl_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("code");
        QTest::newRow("English") << 0 << 2;
        QTest::newRow("Russian") << 1 << 0;
        QTest::newRow("Ukrainian") << 2 << 1;
    }

    void languageRelabelsEveryControl()
    {
        QFETCH(int, index);
        QFETCH(int, code);
        // The default locale is set to Russian before the form is built, and the form must still
        // open with the English caption checked below; the C locale is put back at the end of the
        // slot.
        QLocale::setDefault(QLocale(QLocale::Russian));
        TWizard w;
        QCOMPARE(w.Form->windowTitle(), QString("Tarnovell software installation"));
        // Away from English first, so that every text must change.
        w.SelectLanguage(index == 1 ? 2 : 1);
        w.SelectLanguage(index);
        // Picks the expected table from code, in the same order as the data rows.
        const TSetupText& t = code == 0 ? RusSetupText : code == 1 ? UkrSetupText : EngSetupText;
        QCOMPARE(w.Form->windowTitle(), Q(t.Caption));
        // The version label joins the table's version word, one space and the product version
        // macro.
        QCOMPARE(w.Form->LbVersion->text(), Q(t.Version) + " " + QString(TV_PRODUCT_VERSION));
        QCOMPARE(w.Form->LbDescript->text(), Q(t.Descript));
        QCOMPARE(w.Form->LbLang->text(), Q(t.LangPrompt));
        QCOMPARE(w.Form->LbLicense->text(), Q(t.LicensePrompt));
        QCOMPARE(w.Form->MemoLicense->toPlainText(), Q(t.LicenseText));
        QCOMPARE(w.Form->LbPath->text(), Q(t.PathPrompt));
        QCOMPARE(w.Form->CbDesktop->text(), Q(t.CbDesktop));
        QCOMPARE(w.Form->CbMenu->text(), Q(t.CbMenu));
        QCOMPARE(w.Form->CbExec->text(), Q(t.CbExec));
        QCOMPARE(w.Form->BtnNext->text(), Q(t.BtnNext));
        QCOMPARE(w.Form->BtnBack->text(), Q(t.BtnBack));
        QCOMPARE(w.Form->BtnCancel->text(), Q(t.BtnCancel));
        QCOMPARE(w.Form->BtnBrowse->text(), Q(t.BtnBrowse));
        QCOMPARE(w.Form->LbComplete->text(), Q(t.HintNext));
        // Choosing a language also sets the global strings read by the confirmation form and the
        // application title, so these compare the globals, not controls.
        QCOMPARE(stConfirmFormCaption, t.ConfirmCaption);
        QCOMPARE(stBtnNoToAll, t.BtnNoToAll);
        QCOMPARE(SetupText.AppTitle, t.AppTitle);
        for (const QLabel* label : {w.Form->LbDescript, w.Form->LbLang, w.Form->LbComplete})
            QVERIFY2(Fits(label), qPrintable(label->text()));
        // The later pages take their own texts from the chosen language.
        w.Next();
        // On the licence page Next reads the Agree text and the hint asks for agreement, both from
        // the chosen table.
        QCOMPARE(w.Form->BtnNext->text(), Q(t.BtnAgree));
        QCOMPARE(w.Form->LbComplete->text(), Q(t.HintAgree));
        QVERIFY2(Fits(w.Form->LbComplete), qPrintable(w.Form->LbComplete->text()));
        // Two more steps reach the summary, page 4, without installing.
        w.Next(2);
        QCOMPARE(w.Form->LbProgress->text(), Q(t.SummaryCaption));
        QVERIFY2(Fits(w.Form->LbProgress), qPrintable(w.Form->LbProgress->text()));
        // The summary memo opens with the language heading, then the chosen combo entry indented
        // by four spaces.
        QCOMPARE(w.Memo().at(0), Q(t.SumLang));
        QCOMPARE(w.Memo().at(1), "    " + w.Form->ComboBoxLang->itemText(index));
        QLocale::setDefault(QLocale::c());
    }

    // Every label of a page shows the window's text size, each line within
    // the page's column.
    void labelsOfAPageShowTheWindowsSize_data()
    {
        QTest::addColumn<int>("language");  // steps down the list
        QTest::newRow("English") << 0;
        QTest::newRow("Russian") << 1;
        QTest::newRow("Ukrainian") << 2;
    }

    // Chooses the language by pressing Down in the combo box, then walks the four pages by mouse,
    // checking on each that every visible label fits the column and uses the form's own pixel
    // size.
    void labelsOfAPageShowTheWindowsSize()
    {
        QFETCH(int, language);
        TWizard w;
        // Each Down press moves one entry from index 0, so the row's number of presses lands on
        // its index.
        for (int i = 0; i < language; ++i)
            QTest::keyClick(w.Form->ComboBoxLang, Qt::Key_Down);
        QCOMPARE(w.Form->ComboBoxLang->currentIndex(), language);
        const QLabel* labels[] = {w.Form->LbVersion, w.Form->LbDescript, w.Form->LbLang,    w.Form->LbLicense,
                                  w.Form->LbPath,    w.Form->LbProgress, w.Form->LbComplete};
        for (int page = 1; page <= 4; ++page) {
            QCOMPARE(w.Form->Page(), page);
            QList<int> sizes;
            QString shown;
            for (const QLabel* label : labels) {
                if (!label->isVisible())
                    continue;
                const QString what = QString("page %1, %2: %3").arg(page).arg(label->objectName(), label->text());
                // QFontInfo gives the size the font actually resolved to, so labels whose fonts
                // are set in points and in pixels compare alike.
                sizes << QFontInfo(label->font()).pixelSize();
                shown += QString(" %1 %2 px").arg(label->objectName()).arg(sizes.back());
                QVERIFY2(Fits(label), qPrintable(what));
            }
            // Each page shows at least the version, description and hint labels, so fewer than
            // three means the walk went wrong.
            QVERIFY(sizes.size() >= 3);
            // All sizes equal the form's size exactly when their count equals the list length;
            // shown names each label with its size for the failure message.
            QVERIFY2(sizes.count(QFontInfo(w.Form->font()).pixelSize()) == sizes.size(),
                     qPrintable(QString("page %1:").arg(page) + shown));
            // No click on page 4, where Next would start the installation.
            if (page < 4)
                QTest::mouseClick(w.Form->BtnNext, Qt::LeftButton);
        }
    }

    // Checks that leaving the summary and coming back rebuilds it from the folder field and the
    // check boxes as they now stand.
    void backAndNextRebuildTheSummary()
    {
        TWizard w;
        w.Next(3);
        const QString folder = QString::fromStdString(w.Home.Folder());
        // Nine lines: a heading and an indented value for each of language, folder, Start Menu
        // group and Desktop shortcut, then an empty line; the folder is quoted.
        QCOMPARE(w.Memo(), QStringList({"Installation language", "    English", "Installation folder",
                                        "    \"" + folder + "\"", "Create a program group in Start Menu", "    Yes",
                                        "Create a program shortcut on the Desktop", "    Yes", ""}));
        w.Form->BtnBack->click();
        // A relative folder is resolved against the current folder, so home is made current first.
        QDir::setCurrent(QString::fromStdString(w.Home.Home()));
        // Blanks are trimmed and the .. step collapses, so this becomes <home>/Shop/ with a
        // trailing slash.
        w.Form->EditPath->setText("  shops/../Shop  ");
        w.Form->CbDesktop->setChecked(false);
        w.Next();
        QCOMPARE(w.Memo().at(3), "    \"" + QString::fromStdString(w.Home.Home()) + "/Shop/\"");
        QCOMPARE(w.Memo().at(7), QString("    No"));
        QCOMPARE(w.Memo().at(5), QString("    Yes"));

        w.Form->BtnBack->click();
        // A leading ~ stands for the home folder.
        w.Form->EditPath->setText("~/Store");
        w.Next();
        QCOMPARE(w.Memo().at(3), "    \"" + QString::fromStdString(w.Home.Home()) + "/Store/\"");
        w.Form->BtnBack->click();
        // A field of blanks only falls back to the application's own folder.
        w.Form->EditPath->setText("   ");
        w.Next();
        QCOMPARE(w.Memo().at(3), "    \"" + QCoreApplication::applicationDirPath() + "/\"");
    }

    // The dialog starts in the folder the field means, as the installation
    // would take it, above the program's own folder; "~" is the home folder
    // and a relative path lies in the current folder.
    void browseStartsWhereTheFieldPoints_data()
    {
        QTest::addColumn<QString>("typed");  // "<home>" stands for the home folder
        QTest::addColumn<QString>("start");  // below the home folder
        // A last component naming the program folder, in any letter case, is dropped, so the
        // dialog starts in home itself; "Work/Tarnovell" likewise starts in Work.
        QTest::newRow("default folder") << "<home>/Tarnovell" << "";
        QTest::newRow("other case") << "<home>/TARNOVELL/" << "";
        QTest::newRow("absolute other folder") << "<home>/Work" << "/Work";
        QTest::newRow("absolute, not clean") << "<home>/Shop/../Work/" << "/Work";
        QTest::newRow("home folder sign") << "~/Work" << "/Work";
        QTest::newRow("home folder sign, program folder") << "~/Tarnovell" << "";
        QTest::newRow("home folder sign alone") << "~" << "";
        QTest::newRow("relative folder") << "Work" << "/Work";
        QTest::newRow("relative program folder") << "Work/Tarnovell" << "/Work";
        QTest::newRow("blanks around") << "  ~/Work  " << "/Work";
    }

    // Types the row's path into the folder field, opens the browser and records where it starts,
    // what it proposes and its caption before accepting.
    void browseStartsWhereTheFieldPoints()
    {
        QFETCH(QString, typed);
        QFETCH(QString, start);
        TWizard w;
        const QString home = QString::fromStdString(w.Home.Home());
        // The rows expecting /Work need that folder to exist.
        QDir().mkpath(home + "/Work");
        const QString before = QDir::currentPath();
        // Relative rows resolve against home; the previous current folder is put back once the
        // dialog has closed.
        QDir::setCurrent(home);
        w.Next(2);
        QTest::mouseClick(w.Form->EditPath, Qt::LeftButton);
        // Ctrl+A selects the field's default text so the typed path replaces it.
        QTest::keyClick(w.Form->EditPath, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w.Form->EditPath, QString(typed).replace("<home>", home));
        QString current;
        QString proposed;
        QString caption;
        // The callback runs once the browser is shown modally; the predicate ignores any other
        // modal window. Clicking OK ends the modal loop so the click below returns.
        WhenShown([&](QWidget* modal) {
            auto* browser = static_cast<TFolderBrowser*>(modal);
            current = browser->CurrentPath();
            proposed = browser->EditBox()->text();
            caption = browser->windowTitle();
            QTest::mouseClick(browser->OkButton(), Qt::LeftButton);
        }, [](QWidget* modal) { return dynamic_cast<TFolderBrowser*>(modal) != nullptr; });
        // Blocks in the browser's modal loop until the callback clicks OK.
        QTest::mouseClick(w.Form->BtnBrowse, Qt::LeftButton);
        QDir::setCurrent(before);
        const QString expected = home + start;
        QCOMPARE(current, expected);
        // The browser proposes the start folder with the program folder appended, and OK writes
        // that proposal back to the field.
        QCOMPARE(proposed, expected + "/Tarnovell");
        QCOMPARE(caption, QString("Browse folders"));
        QCOMPARE(w.Form->EditPath->text(), expected + "/Tarnovell");
    }

    // OK takes whatever the dialog's edit box holds, verbatim; clearing the selection empties it
    // and disables OK.
    void browseTakesTheTypedFolderAndRefusesNoFolder()
    {
        TWizard w;
        w.Next(2);
        WhenShown([&](QWidget* modal) {
            auto* browser = static_cast<TFolderBrowser*>(modal);
            browser->EditBox()->setText("/typed/Shop");
            browser->OkButton()->click();
        });
        w.Form->BtnBrowse->click();
        QCOMPARE(w.Form->EditPath->text(), QString("/typed/Shop"));

        bool okEnabled = true;
        // Both start at the opposite of the expected values, so the checks prove the callback
        // really wrote them.
        QString proposed = "x";
        WhenShown([&](QWidget* modal) {
            auto* browser = static_cast<TFolderBrowser*>(modal);
            browser->SetSelection(QString());
            okEnabled = browser->OkButton()->isEnabled();
            proposed = browser->EditBox()->text();
            browser->CancelButton()->click();
        });
        w.Form->BtnBrowse->click();
        QVERIFY(!okEnabled);
        QCOMPARE(proposed, QString());
        QCOMPARE(w.Form->EditPath->text(), QString("/typed/Shop"));
    }

    void browseNeedsATrimmedDefaultName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank before") << " Tarnovell" << "Not Trimmed Default Direcdtory Name";
        QTest::newRow("empty") << "" << "Default Direcdtory Name Is Empty";
    }

    // BrowseNamedDir checks the default name before anything is shown and throws EAssertionFailed
    // with the exact message; returning at all fails the row.
    void browseNeedsATrimmedDefaultName()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        std::string folder = "/";
        try {
            BrowseNamedDir(name.toStdString(), folder, "", "", "", "");
            QFAIL("shown");
        } catch (const EAssertionFailed& e) {
            QCOMPARE(QString::fromStdString(e.Text()), message);
        }
    }

    // Four steps from page 1 reach the summary and start the installation, which must have ended
    // when Next returns.
    void installationSucceedsAndLeavesOnlyExit()
    {
        TWizard w;
        w.Next(4);
        QVERIFY(!w.Form->Installing());
        QCOMPARE(w.Form->LbComplete->text(), QString("\nInstallation successful!"));
        QCOMPARE(w.Form->LbComplete->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        QCOMPARE(w.Form->LbProgress->text(), QString("Installation status:"));
        QCOMPARE(w.Form->BtnCancel->text(), QString("Exit"));
        QVERIFY(w.Form->BtnCancel->isEnabled());
        QVERIFY(!w.Form->BtnNext->isVisible());
        QVERIFY(!w.Form->BtnBack->isVisible());
        QVERIFY(RunAfterSetup);
        QCOMPARE(w.Memo().at(9), QString("Checking working software availability   - Ok"));
        QCOMPARE(w.Memo().last(), QString());
        QVERIFY(TSetupTestHome::Exists(w.Home.Folder() + "tarnovell"));
        // The form's total size must match the one the installation reports.
        QCOMPARE(w.Form->TotalSize(), w.Form->Installation().TotalSize());
        // With CbExec still checked, Exit hides the form and names the installed program as the
        // one to run.
        w.Form->BtnCancel->click();
        QVERIFY(!w.Form->isVisible());
        QCOMPARE(ProgramToRun, w.Home.Folder() + "tarnovell");
    }

    void overwriteAnswersOfASecondInstallation_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("replaced");
        // Seven existing files: three in the folder, the configuration, three entries.
        QTest::newRow("yes") << "BtnYes" << 7 << true;
        QTest::newRow("yes for all") << "BtnYesToAll" << 1 << true;
        QTest::newRow("no") << "BtnNo" << 7 << false;
        QTest::newRow("no for all") << "BtnNoToAll" << 1 << false;
    }

    // Installs once, overwrites the program and the desktop entry with old texts, restarts and
    // installs again, answering each overwrite question with the row's button.
    void overwriteAnswersOfASecondInstallation()
    {
        QFETCH(QString, button);
        QFETCH(int, questions);
        QFETCH(bool, replaced);
        TWizard w;
        w.Next(4);
        const std::string program = w.Home.Folder() + "tarnovell";
        // carried is what the first installation wrote, so a replaced program reads back as this
        // text.
        const std::string carried = TSetupTestHome::Read(program);
        TSetupTestHome::Write(program, "old program");
        TSetupTestHome::Write(w.Home.Desktop() + "Tarnovell.desktop", "old entry");

        w.Restart();
        // The form takes a "for all" answer only after the click returns, so
        // the button says whether another question comes; a timer left armed
        // would answer in the next row with this row's locals gone.
        const bool forAll = button.endsWith("ToAll");
        int asked = 0;
        std::function<void(QWidget*)> answer = [&](QWidget* modal) {
            ++asked;
            static_cast<TConfirmForm*>(modal)->findChild<QPushButton*>(button)->click();
            // A per-file answer re-arms the handler for the next question, up to seven; a for-all
            // answer ends the questions after one.
            if (!forAll && asked < 7)
                WhenShown(answer);
        };
        WhenShown(answer);
        w.Next(4);
        QCOMPARE(asked, questions);
        QCOMPARE(w.Form->LbComplete->text(), QString("\nInstallation successful!"));
        QCOMPARE(TSetupTestHome::Read(program), replaced ? carried : std::string("old program"));
        // The desktop entry still holds the old text exactly when the answer was not to replace.
        QCOMPARE(TSetupTestHome::Read(w.Home.Desktop() + "Tarnovell.desktop") == "old entry", !replaced);
    }

    // Unchecking CbExec after a successful installation and closing the form clears RunAfterSetup,
    // and no program is named to run.
    void uncheckedLaunchStartsNothing()
    {
        TWizard w;
        w.Next(4);
        QVERIFY(RunAfterSetup);
        w.Form->CbExec->setChecked(false);
        w.Form->close();
        QVERIFY(!RunAfterSetup);
        QCOMPARE(ProgramToRun, std::string());
    }

    // The parent Apps folder is not created, so installing fails; creating it afterwards and
    // pressing Next must install with a fresh summary.
    void failedInstallationMayRunAgain()
    {
        TWizard w;
        const std::string parent = w.Home.Home() + "/Apps";
        w.Next(2);
        w.Form->EditPath->setText(QString::fromStdString(parent + "/Tarnovell"));
        w.Next(2);
        QCOMPARE(w.Form->LbComplete->text(),
                 QString("Errors occured while installing the program.\nInstallation uncomplete!"));
        QCOMPARE(w.Form->BtnCancel->text(), QString("Exit"));
        // After a failure Next and Back stay visible so the installation can be run again or
        // changed.
        QVERIFY(w.Form->BtnNext->isVisible());
        QVERIFY(w.Form->BtnBack->isVisible());
        QVERIFY(!RunAfterSetup);
        // The last memo line names the missing parent folder, with a trailing slash.
        QCOMPARE(w.Memo().last(), "    Could'n find the directory  \"" + QString::fromStdString(parent) + "/\"");
        QVERIFY(QDir().mkpath(QString::fromStdString(parent)));
        w.Next();
        QCOMPARE(w.Form->LbComplete->text(), QString("\nInstallation successful!"));
        QCOMPARE(w.Memo().at(0), QString("Installation language"));
        QVERIFY(TSetupTestHome::Exists(parent + "/Tarnovell/tarnovell"));
        QVERIFY(RunAfterSetup);
    }

    // Lines wider than the memo bring its horizontal bar; the last line, the
    // failing step's reason, stays in view at the left edge.
    void memoKeepsItsLastLineInView()
    {
        // The long folder name makes summary lines wider than the memo; the file at
        // .config/tarnovell makes the step that needs a folder below it fail with Not a directory.
        TWizard w;
        const std::string parent = w.Home.Home() + "/a rather long folder name of the shop";
        QVERIFY(QDir().mkpath(QString::fromStdString(parent)));
        QVERIFY(QDir().mkpath(QString::fromStdString(w.Home.Home() + "/.config")));
        TSetupTestHome::Write(w.Home.Home() + "/.config/tarnovell", "not a folder");
        // Two clicks reach the folder page.
        for (int i = 0; i < 2; ++i)
            QTest::mouseClick(w.Form->BtnNext, Qt::LeftButton);
        w.Form->EditPath->clear();
        QTest::keyClicks(w.Form->EditPath, QString::fromStdString(parent + "/Tarnovell"));
        // Two more clicks show the summary and then start the installation.
        for (int i = 0; i < 2; ++i)
            QTest::mouseClick(w.Form->BtnNext, Qt::LeftButton);
        // Lets pending layout and scroll updates run before the scroll bars are read.
        QCoreApplication::processEvents();
        QPlainTextEdit* memo = w.Form->MemoProgress;
        QVERIFY(memo->horizontalScrollBar()->isVisible());
        QCOMPARE(w.Memo().last(), "    " + QString::fromStdString(w.Home.Home()) +
                                      "/.config/tarnovell/registry: Not a directory");
        // The last block's cursor rectangle is in viewport coordinates, so containment means the
        // memo is scrolled to its end.
        const QRect last = memo->cursorRect(QTextCursor(memo->document()->lastBlock()));
        QVERIFY2(memo->viewport()->rect().contains(last), "the last line is in view");
        QCOMPARE(memo->horizontalScrollBar()->value(), 0);
    }

    // A folder with a % sign is refused on the folder page with the reason.
    void percentSignInTheFolderIsRefused()
    {
        TWizard w;
        for (int i = 0; i < 2; ++i)
            QTest::mouseClick(w.Form->BtnNext, Qt::LeftButton);
        w.Form->EditPath->clear();
        QTest::keyClicks(w.Form->EditPath, QString::fromStdString(w.Home.Home() + "/100%/Tarnovell"));
        QTest::mouseClick(w.Form->BtnNext, Qt::LeftButton);
        // The refusal keeps the wizard on the folder page.
        QCOMPARE(w.Form->Page(), 3);
        QCOMPARE(w.Form->LbComplete->text().trimmed(), QString("The folder name must not contain the character %"));
        // An offscreen window may never become active, and then no widget holds focus, so focus is
        // only demanded when the form is active.
        QVERIFY(w.Form->EditPath->hasFocus() || !w.Form->isActiveWindow());
        QTest::keyClick(w.Form->EditPath, Qt::Key_End);
        // Fifteen backspaces remove exactly /100%/Tarnovell (1 + 4 + 1 + 9 characters), leaving
        // the home folder before /Tarnovell is typed again.
        for (int i = 0; i < 15; ++i)
            QTest::keyClick(w.Form->EditPath, Qt::Key_Backspace);
        QTest::keyClicks(w.Form->EditPath, "/Tarnovell");
        QTest::mouseClick(w.Form->BtnNext, Qt::LeftButton);
        QCOMPARE(w.Form->Page(), 4);
        // The accepted folder is kept with a trailing slash.
        QCOMPARE(w.Form->InstallPath(), w.Home.Home() + "/Tarnovell/");
    }

    // CloseProgram is called while an installation step runs; inside it Cancel must be disabled,
    // and both Cancel and the close box must leave the form open until the installation completes.
    void closeBoxAndCancelWaitWhileAStepRuns()
    {
        TWizard w;
        bool visibleAfter = false;
        bool cancelEnabled = true;
        w.Form->Installation().CloseProgram = [&](const std::string&) {
            cancelEnabled = w.Form->BtnCancel->isEnabled();
            w.Form->BtnCancel->click();
            w.Form->close();
            // Lets any deferred close take effect before visibility is read.
            QCoreApplication::processEvents();
            visibleAfter = w.Form->isVisible();
            // Returning true lets the step go on, so the installation can still end successfully.
            return true;
        };
        w.Next(4);
        QVERIFY(!cancelEnabled);
        QVERIFY(visibleAfter);
        QVERIFY(w.Form->isVisible());
        QCOMPARE(w.Form->LbComplete->text(), QString("\nInstallation successful!"));
    }

    // The plain check boxes are replaced: the old names no longer find a QCheckBox, and the
    // replacements carry the suffixed names, keep their checks, size and text.
    void checkBoxesLetThePictureThrough()
    {
        TWizard w;
        QVERIFY(w.Form->findChild<QCheckBox*>("CbMenu") == nullptr);
        QVERIFY(w.Form->findChild<QCheckBox*>("CbDesktop") == nullptr);
        QCOMPARE(w.Form->CbMenu->objectName(), QString("CbMenuasTransparent"));
        QVERIFY(w.Form->CbMenu->isChecked());
        QVERIFY(w.Form->CbDesktop->isChecked());
        QCOMPARE(w.Form->CbMenu->size(), QSize(281, 17));
        QCOMPARE(w.Form->CbMenu->text(), QString("Create a program group in Start Menu"));
        // A red picture fills the image; a point 3 px in from each box's right edge and 8 px down
        // must show red, so the box paints no background of its own.
        QPixmap red(600, 350);
        red.fill(Qt::red);
        w.Form->Image->setPixmap(red);
        w.Next(2);
        const QImage folderPage = w.Form->grab().toImage();
        for (QCheckBox* box : {w.Form->CbMenu, w.Form->CbDesktop}) {
            const QPoint beside = box->geometry().topRight() + QPoint(-3, 8);
            QCOMPARE(folderPage.pixelColor(beside), QColor(Qt::red));
        }
        w.Next();
        const QImage summary = w.Form->grab().toImage();
        // The launch box on the summary shows white at the same point, not the picture.
        QCOMPARE(summary.pixelColor(w.Form->CbExec->geometry().topRight() + QPoint(-3, 8)), QColor(Qt::white));
        // The tab order keeps the replaced boxes' places.
        QCOMPARE(w.Form->BtnBrowse->nextInFocusChain(), static_cast<QWidget*>(w.Form->CbMenu));
        QCOMPARE(w.Form->CbMenu->nextInFocusChain(), static_cast<QWidget*>(w.Form->CbDesktop));
    }

    // wrong picks the bad argument: 0 passes no owner, 1 passes no box, 2 passes an owner that is
    // a plain QObject.
    void replacementNeedsItsArguments_data()
    {
        QTest::addColumn<int>("wrong");
        QTest::addColumn<QString>("message");
        QTest::newRow("no owner") << 0 << "Not assigned AOwner param";
        QTest::newRow("no box") << 1 << "Not assigned replaced param";
        QTest::newRow("owner not a widget") << 2 << "AOwner param not is TWinControl";
    }

    // Create checks its arguments and throws EAssertionFailed with the row's message; returning
    // fails the row.
    void replacementNeedsItsArguments()
    {
        QFETCH(int, wrong);
        QFETCH(QString, message);
        QWidget owner;
        QObject plain;
        auto* box = new QCheckBox(&owner);
        try {
            TTranspCheckBox::Create(wrong == 0 ? nullptr : wrong == 2 ? &plain : static_cast<QObject*>(&owner),
                                    wrong == 1 ? nullptr : box);
            QFAIL("replaced");
        } catch (const EAssertionFailed& e) {
            QCOMPARE(QString::fromStdString(e.Text()), message);
        }
    }

    // A button on the form throws from its click handler; the form must show the error in the
    // bottom label, stay on page 1 and remain visible.
    void escapedErrorShowsInTheBottomLabel()
    {
        TWizard w;
        auto* button = new QPushButton(w.Form.get());
        button->setGeometry(0, 0, 20, 20);
        button->show();
        connect(button, &QPushButton::clicked, [] { TV_ASSERT(false, "Strange Group Mode Value"); });
        QTest::mouseClick(button, Qt::LeftButton);
        const QString text = w.Form->LbComplete->text();
        // The text starts with the assertion message and ends with the exception class and at
        // least eight hex digits in parentheses.
        const QRegularExpression shown("^Strange Group Mode Value.* \\(EAssertionFailed :[0-9A-F]{8,}\\)$");
        QVERIFY2(shown.match(text).hasMatch(), qPrintable(text));
        QCOMPARE(w.Form->Page(), 1);
        QVERIFY(w.Form->isVisible());

        // A text of two lines keeps its line break, without the CR.
        disconnect(button, &QPushButton::clicked, nullptr, nullptr);
        // The CR LF in the message must reach the label as a bare LF.
        connect(button, &QPushButton::clicked, [] { throw std::runtime_error("First line\r\nsecond line"); });
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY2(w.Form->LbComplete->text().startsWith("First line\nsecond line ("),
                 qPrintable(w.Form->LbComplete->text()));
    }

    // A script prints its argument count and arguments to a file and exits with 3; ExecProgram
    // must return that code with no arguments passed, and -1 for a missing program.
    void installedProgramStartsWithoutArguments()
    {
        TSetupTestHome home;
        const std::string script = home.Home() + "/show-args";
        const std::string out = home.Home() + "/args";
        // The script writes "$#:$*", so no arguments give "0:" followed by a newline.
        TSetupTestHome::Write(script, "#!/bin/sh\necho \"$#:$*\" > '" + out + "'\nexit 3\n");
        ::chmod(script.c_str(), 0755);
        QCOMPARE(ExecProgram(script, {}, true), 3);
        QCOMPARE(TSetupTestHome::Read(out), std::string("0:\n"));
        QCOMPARE(ExecProgram(home.Home() + "/missing", {}, true), -1);
    }
};

int main(int argc, char** argv)
{
    // RunUnderFontSetups calls the lambda under each font set-up; each call builds its own
    // application and test object and returns the qExec result.
    return testkit::RunUnderFontSetups(argc, argv, [](int argc, char** argv) {
        TSetupApplication app(argc, argv);
        TestSetupMainForm test;
        return QTest::qExec(&test, argc, argv);
    });
}

#include "TestQSetupMainForm.moc"
