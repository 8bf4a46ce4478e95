// What the wizard, its folder dialog and its overwrite question show under
// each font set-up of a store's machines and at each screen scale, in each
// language: every text of every page whole inside its box, at the window's
// own size.

#include "FontSetups.h"
#include "TextInk.h"
#include "UConfirm.h"
#include "UExceptions.h"
#include "WhenShown.h"
#include "WizardTestKit.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRawFont>
#include <QTest>

using namespace tv;

namespace {

// The states a user brings the wizard to, in the order of the list.
enum TState { stLanguage, stLicence, stFolder, stFolderRefused, stSummary, stInstalled, stFailed };
// Indexed by TState for the row names, so its order must follow the enum.
const char* const StateNames[] = {"language", "licence", "folder", "folder refused", "summary", "installed", "failed"};
// Indexed by the language's position in the wizard's combo box, which ChooseLanguage reaches by
// pressing Down.
const char* const LanguageNames[] = {"English", "Russian", "Ukrainian"};

// Presses Down once per step, starting from the combo's first item; pages checks that the index
// reached equals language.
void ChooseLanguage(TWizard& w, int language)
{
    for (int i = 0; i < language; ++i)
        QTest::keyClick(w.Form->ComboBoxLang, Qt::Key_Down);
}

void ClickNext(TWizard& w, int times = 1)
{
    for (int i = 0; i < times; ++i)
        QTest::mouseClick(w.Form->BtnNext, Qt::LeftButton);
}

// The folder pasted over the field's text, as a user gives a folder of
// any letters.
void PasteFolder(TWizard& w, const std::string& folder)
{
    // Replaces the clipboard's text, and select-all then paste makes the pasted folder replace the
    // field's whole text.
    QApplication::clipboard()->setText(QString::fromStdString(folder));
    QTest::keyClick(w.Form->EditPath, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w.Form->EditPath, Qt::Key_V, Qt::ControlModifier);
}

// The page's controls stand apart (a label by the ink of its text), and
// each check box is as wide as its style needs for its caption.
QStringList LayoutFaults(const TWizard& w)
{
    // Each visible direct child, except the background images and bevel, is checked against the
    // ones before it, so each overlapping pair is reported once. A label counts by its ink's
    // bounds, moved into form coordinates.
    QStringList faults;
    QList<QPair<QString, QRect>> taken;
    for (const QWidget* control : w.Form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        static const QStringList background = {"Image", "ImageBott", "Bevel"};
        if (!control->isVisible() || background.contains(control->objectName()))
            continue;
        QRect rect = control->geometry();
        testkit::TInk ink;
        if (qobject_cast<const QLabel*>(control) && testkit::ControlInk(*control, ink))
            rect = ink.Bounds.translated(control->pos());
        for (const auto& [name, other] : taken)
            if (rect.intersects(other)) faults << control->objectName() + " overlaps " + name;
        taken.append({control->objectName(), rect});
        // A check box narrower than its size hint would clip its caption.
        if (auto* box = qobject_cast<const QCheckBox*>(control); box && box->width() < box->sizeHint().width())
            faults << QString("%1 is %2 px wide of %3").arg(box->objectName()).arg(box->width()).arg(box->sizeHint().width());
    }
    return faults;
}

} // namespace

class TestQSetupLook : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The whole run needs a font set-up, under which "Tahoma" must resolve to that set-up's
        // face.
        const testkit::TFontSetup* setup = testkit::CurrentFontSetup();
        QVERIFY2(setup, "run under a font set-up");
        QCOMPARE(QRawFont::fromFont(QFont("Tahoma")).familyName(), QString(setup->Face));
    }

    void pages_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("state");
        // 3 languages times 7 states give 21 rows.
        for (int language = 0; language < 3; ++language)
            for (int state = stLanguage; state <= stFailed; ++state)
                QTest::addRow("%s %s", StateNames[state], LanguageNames[language]) << language << state;
    }
    void pages()
    {
        QFETCH(int, language);
        QFETCH(int, state);
        TWizard w;
        QVERIFY(QTest::qWaitForWindowExposed(w.Form.get()));
        ChooseLanguage(w, language);
        QCOMPARE(w.Form->ComboBoxLang->currentIndex(), language);
        switch (state) {
        case stLanguage:
            break;
        case stLicence:
            ClickNext(w);
            break;
        case stFolder:
            ClickNext(w, 2);
            break;
        case stFolderRefused:
            ClickNext(w, 2);
            // A folder containing "100%" is refused, so the wizard stays one page before the
            // summary.
            PasteFolder(w, w.Home.Home() + "/100%/Tarnovell");
            ClickNext(w);
            QCOMPARE(w.Form->Page(), int(pageSummary) - 1);
            break;
        case stSummary:
            ClickNext(w, 3);
            break;
        case stInstalled:
            // Four clicks of Next run the installation, after which Next is hidden.
            ClickNext(w, 4);
            QVERIFY(!w.Form->BtnNext->isVisible());
            break;
        case stFailed:
            ClickNext(w, 2);
            // The parent folder does not exist, so the installation fails and leaves Next visible
            // with nothing installing.
            PasteFolder(w, w.Home.Home() + "/Missing/Tarnovell");
            ClickNext(w, 2);
            QVERIFY(w.Form->BtnNext->isVisible() && !w.Form->Installing());
            break;
        }
        const QStringList faults = testkit::InkFaults(*w.Form);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
        const QStringList sizes = testkit::SizeFaults(*w.Form);
        QVERIFY2(sizes.isEmpty(), qPrintable(sizes.join("; ")));
        const QStringList layout = LayoutFaults(w);
        QVERIFY2(layout.isEmpty(), qPrintable(layout.join("; ")));
    }

    // The folder dialog of the folder page.
    void folderBrowser_data() { overwriteQuestion_data(); }
    void folderBrowser()
    {
        QFETCH(int, language);
        TWizard w;
        ChooseLanguage(w, language);
        ClickNext(w, 2);
        QStringList faults;
        bool shown = false;
        // Armed before the click because the folder dialog is modal and blocks the click until Esc
        // closes it.
        WhenShown([&](QWidget* modal) {
            shown = true;
            faults = testkit::InkFaults(*modal);
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        QTest::mouseClick(w.Form->BtnBrowse, Qt::LeftButton);
        QVERIFY(shown);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    }

    // The question of a second installation, with the path of a file deep
    // in a long folder, while the wizard says it installs.
    void overwriteQuestion_data()
    {
        QTest::addColumn<int>("language");
        for (int language = 0; language < 3; ++language)
            QTest::newRow(LanguageNames[language]) << language;
    }
    void overwriteQuestion()
    {
        QFETCH(int, language);
        TWizard w;
        // A long Cyrillic parent folder is made first. The first run installs there, and after
        // Restart the same folder makes the second installation ask to overwrite.
        const std::string parent = w.Home.Home() + "/Магазин на Садовій вулиці, склад номер два";
        QVERIFY(QDir().mkpath(QString::fromStdString(parent)));
        const std::string folder = parent + "/Tarnovell";
        ChooseLanguage(w, language);
        ClickNext(w, 2);
        PasteFolder(w, folder);
        ClickNext(w, 2);
        QVERIFY(!w.Form->BtnNext->isVisible());
        w.Restart();
        ChooseLanguage(w, language);
        ClickNext(w, 2);
        PasteFolder(w, folder);
        // One click of Next reaches the summary; the next click starts installing, which raises
        // the question.
        ClickNext(w);
        QStringList faults;
        QString question;
        int asked = 0;
        WhenShown([&](QWidget* modal) {
            auto* form = static_cast<TConfirmForm*>(modal);
            ++asked;
            question = form->LbQuestion->text();
            faults = testkit::InkFaults(*form) + testkit::SizeFaults(*form);
            // The wizard behind the question is checked too, with its faults marked "wizard:".
            for (const QString& fault : testkit::InkFaults(*w.Form)) faults << "wizard: " + fault;
            // Yes to all answers every file, so the question is expected exactly once.
            QTest::mouseClick(form->BtnYesToAll, Qt::LeftButton);
        });
        ClickNext(w);
        QCOMPARE(asked, 1);
        // Two newlines mean the question, with its deep path, is shown on three lines.
        QCOMPARE(question.count('\n'), 2);
        QVERIFY2(faults.isEmpty(), qPrintable(question + ": " + faults.join("; ")));
    }
};

int main(int argc, char** argv)
{
    // Runs the whole test program under each font set-up and at screen scales 1, 1.25 and 2.
    return testkit::RunUnderFontSetups(argc, argv, [](int argc, char** argv) {
        TSetupApplication app(argc, argv);
        TestQSetupLook test;
        return QTest::qExec(&test, argc, argv);
    }, {"1", "1.25", "2"});
}

#include "TestQSetupLook.moc"
