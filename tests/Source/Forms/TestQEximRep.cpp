// The exports, the import and the printed list on a real stock book: files
// byte for byte in each language and locale, the dialogs' requests, error
// boxes, reading back what was exported under other separators, encodings,
// bad lines, write errors, and the rows and totals of the list.

#include "DialogTestKit.h"
#include "TestEximKit.h"
#include "UCsvImportRun.h"
#include "UCodePage.h"
#include "UDateTime.h"
#include "UEximRep.h"
#include "UFaultEnv.h"
#include "ULangTexts.h"
#include "UMainForm.h"
#include "UMessageBoxForm.h"
#include "UParts.h"
#include "UProgOptions.h"
#include "UShell.h"
#include "UStatusPanels.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <functional>
#include <memory>

using namespace tv;
using namespace tv::testkit;

namespace {

void LoadTexts(int language)
{
    // The order fixes the language numbers every test uses: 0 is Russian, 1 Ukrainian and 2
    // English, which is also the value given to SetLanguage on the exports and the import; an
    // index outside 0 to 2 has no table here.
    const TLangTexts* languages[] = {&RusTexts, &UkrTexts, &EngTexts};
    TextTable.Load(*languages[language]);
}

// InsertGoods takes no date, so the record is edited again to set LastDate; a date of 0 is what
// the sample treats as "no date".
void Put(const std::string& code, const std::string& name, const std::string& price,
         const std::string& quantity, const std::string& packages, TDateTime date)
{
    Store.InsertGoods(code, name, price, quantity, packages, "");
    TTableStore& g = Store.Goods();
    // Edit works on the goods table's current record, which the tests take to be the one
    // InsertGoods has just added.
    g.Edit();
    g.LastDate.SetValue(date);
    g.Post();
}

// Goods in date order: no date, 2 January, 31 December 10:15.
void PutSampleGoods()
{
    // A name holding a semicolon: the CSV quotes it only where the locale's list separator is ';',
    // and leaves it bare in comma files.
    Put("7", "Tea; green", "0.05", "0.00", "0", 0);
    // The code and the name both start with '=', and the expected CSV writes each as a ="..." text
    // cell so a spreadsheet does not take it for a formula.
    Put("=1+2", "=SUM(A1)", "1.00", "1.00", "1", EncodeDate(2026, 1, 2));
    // Leading zeros in the code, a quoted name with a comma, and a price with a group mark: the
    // CSV drops the mark (1234.50), the TXT and the printed list keep it, and the cost is 1234.50
    // × 10 = 12345.00.
    Put("00012345", "Молоко \"Селянське\" 2,5%", "1'234.50", "10.00", "3",
        EncodeDateTime(2026, 12, 31, 10, 15, 0, 0));
}

// More goods than several export blocks of rows and not a whole number of
// them: one date across the first block boundary, empty dates across it
// too, a date with times changing right at the second boundary, an earlier
// date at the end, and names that need quotes or a text cell.
constexpr int ManyGoods = 3 * 2048 + 37;

void PutManyGoods()
{
    // Three dates, the second with a time of day, so that rows sharing a day can still differ in
    // their time.
    const TDateTime first = EncodeDate(2026, 3, 1), second = EncodeDateTime(2026, 3, 2, 9, 30, 0, 0),
                    third = EncodeDate(2026, 3, 5);
    // With ManyGoods = 3 × 2048 + 37 = 6181, there are three full blocks of 2048 rows and a last
    // block of 37.
    for (int i = 0; i < ManyGoods; ++i) {
        // Indexes 0 to 2045 take the first date, 2046 to 2049 have none (straddling the boundary
        // at 2048), 2050 to 4095 take the second date plus i % 60 minutes, then the third date,
        // and the last five take the first date again. One day is 1.0, so / 1440.0 turns minutes
        // into days: i = 2051 gives 11 minutes after the second date's 9:30.
        const TDateTime date = i < 2046 ? first
                             : i < 2050 ? 0
                             : i < 4096 ? second + (i % 60) / 1440.0
                             : i < ManyGoods - 5 ? third
                                                 : first;
        // A multiple of 7 wins over a multiple of 11. For example, i = 77 gets the quoted name
        // with a semicolon, and i = 22 gets "=22".
        const std::string name = i % 7 == 0   ? "Чай \"Лист\"; " + std::to_string(i)
                               : i % 11 == 0 ? "=" + std::to_string(i)
                                             : "Товар " + std::to_string(i);
        // Codes are 100000 + i, so a test can reach row i by its code, as the failing export does.
        // Prices run from 1.25 to 900.25, quantities from 0.50 to 69.50, and packages from 0 to
        // 39.
        Put(std::to_string(100000 + i), name, std::to_string(1 + i % 900) + ".25",
            std::to_string(i % 70) + ".50", std::to_string(i % 40), date);
    }
}

// The goods in the grid's order as their fields show them, one record
// after another.
std::vector<TGoodsRow> RowsThroughFields()
{
    // These rows are built field by field, away from the export's block writer, and give the
    // expected file that the block writer's output must equal.
    std::vector<TGoodsRow> rows;
    TTableStore& g = Store.Goods();
    // The date goes through DataToText of the raw data, so it reads the same as the export's own
    // date text, damaged values included.
    for (g.First(); !g.Eof(); g.Next())
        rows.push_back({g.Code.GetText(), g.Name.GetText(), g.Cost.GetText(),
                        g.LastDate.DataToText(g.LastDate.GetData()), g.Weight.GetText(), g.PCount.GetText(),
                        g.Sum.GetText()});
    return rows;
}

// A CSV export whose row of the given code raises.
class TFailingCsvExport : public TCsvExport {
public:
    // The code of the row that raises, compared with each row's code as written.
    std::string FailAt;

protected:
    // The check comes before the call to the base class, so the failing row is never appended. The
    // export must then show its error box and open nothing.
    void AppendRow(std::string& out, const TGoodsRowView& row) const override
    {
        if (row.Code == FailAt)
            throw Exception("row " + FailAt);
        TCsvExport::AppendRow(out, row);
    }
};

// The stock book's goods as one string, one line each: code, name, price, quantity, packages and
// cost joined by '|'. There is no date, so two stores holding the same goods compare equal.
std::string GoodsText()
{
    std::string out;
    TTableStore& g = Store.Goods();
    // Switching to the IndID index makes the order independent of whatever index the grid last
    // set. The index stays switched after the call returns.
    g.SetIndex(g.IndID.get());
    for (g.First(); !g.Eof(); g.Next())
        out += g.Code.GetText() + "|" + g.Name.GetText() + "|" + g.Cost.GetText() + "|" +
               g.Weight.GetText() + "|" + g.PCount.GetText() + "|" + g.Sum.GetText() + "\n";
    return out;
}

// Answers the file dialogs with a fixed path and keeps the request; keeps
// the desktop's requests instead of opening anything.
class TDesk {
public:
    // Both hooks are replaced for the object's life and the previous ones are kept, so nested
    // desks put back their predecessors in reverse order.
    explicit TDesk(std::string path = {}) : Path(std::move(path))
    {
        // Each file dialog is answered with Path as it stands at that moment, so a test can change
        // Path between runs. An empty Path is what the cancel case in exportCancelledOrFailing
        // uses.
        FChooser = SetFileChooser([this](const TFileRequest& r) {
            Requests.push_back(r);
            return Path;
        });
        // Nothing is launched: the target is recorded and the launch reports true, so tests can
        // check that exactly the written file would be opened.
        FLauncher = SetShellLauncher([this](const TShellRequest& r) {
            Opened.push_back(r.Target);
            return true;
        });
    }
    // Puts back the hooks this desk replaced. A desk made while another lives must end first,
    // which block scoping gives.
    ~TDesk()
    {
        SetFileChooser(FChooser);
        SetShellLauncher(FLauncher);
    }
    // The answer to every later file dialog. Tests reassign it to send a second export to another
    // file.
    std::string Path;
    std::vector<TFileRequest> Requests;
    std::vector<std::string> Opened;

private:
    TFileChooser FChooser;
    TShellLauncher FLauncher;
};

// Any name other than ru, uk and de, "en" included, gives United States English. The expected
// files show English with comma lists and decimal points, and Russian and German with semicolons
// and decimal commas.
QLocale LocaleOf(const QString& name)
{
    return name == "ru" ? QLocale(QLocale::Russian, QLocale::Russia)
         : name == "uk" ? QLocale(QLocale::Ukrainian, QLocale::Ukraine)
         : name == "de" ? QLocale(QLocale::German, QLocale::Germany)
                        : QLocale(QLocale::English, QLocale::UnitedStates);
}

// Exports the sample goods with the interface and the export in the
// language and the locale's separators; the file's bytes.
std::string ExportSample(TFileExport& exporter, int language, const QString& locale,
                         const std::string& path)
{
    // A fresh store for this export alone. Texts, locale and goods are set before the desk answers
    // the save dialog.
    TOpenStore store;
    TScriptedMessages messages;
    LoadTexts(language);
    QLocale::setDefault(LocaleOf(locale));
    PutSampleGoods();
    TDesk desk(path);
    exporter.SetLanguage(uint8_t(language));
    exporter.Execute();
    // The exporter goes back to language 0 so later tests start from Russian. The store and the
    // hooks end only after ReadFile, when the function returns.
    exporter.SetLanguage(0);
    return ReadFile(path);
}

// The printed list on the device, one page high enough for everything: the
// texts of its captions, rows and totals.
std::vector<std::string> PrintedCells(TRecordingDevice& device)
{
    // A page this tall keeps the whole list on one page, so the log has a single begin and end
    // around every cell.
    device.Height = 10000;
    TPrintManager pm(device);
    // The print manager is a global hook; the previous one is put back once the report has run.
    TPrintManager* before = SetPrintManager(&pm);
    ListReport.Execute();
    SetPrintManager(before);
    std::vector<std::string> cells;
    // Only text lines without the " f0 " font mark count as cells. The cell text is taken from six
    // characters past the start of the font field.
    for (const std::string& line : device.Log)
        if (line.rfind("text ", 0) == 0 && line.find(" f0 ") == std::string::npos)
            cells.push_back(line.substr(line.find(" f") + 6));
    return cells;
}

// Imports a file of the bytes under a Russian locale with the import in the
// language.
void ImportUnderRussianLocale(const std::string& bytes, int language)
{
    // The file and its folder last only for this call. The desk's answer leads the import's open
    // dialog to the file.
    QTemporaryDir dir;
    const std::string path = dir.filePath("in.csv").toStdString();
    WriteFile(path, bytes);
    TDesk desk(path);
    // The Russian locale gives semicolons and decimal commas as the reader's separators. The
    // language only chooses the import's captions and box texts.
    QLocale::setDefault(LocaleOf("ru"));
    CsvImport.SetLanguage(uint8_t(language));
    CsvImport.Execute();
    CsvImport.SetLanguage(0);
}

// Puts the program's language and the exports' and import's back to
// Russian.
struct TLanguageBack {
    // Not copyable, so the restore in the destructor runs once, even when a QCOMPARE leaves the
    // test early.
    TLanguageBack() = default;
    TLanguageBack(const TLanguageBack&) = delete;
    TLanguageBack& operator=(const TLanguageBack&) = delete;
    ~TLanguageBack()
    {
        ProgOptions().SetLanguage(langRussian);
        // Every registered export, import and report goes back to language 0, including those the
        // main window set from the program's language.
        for (TInOut* i : RegisteredInOuts())
            i->SetLanguage(0);
    }
};

// Calls f each time the object gets an event of the type, while it lives.
class TEventRecorder : public QObject {
public:
    // The target must outlive the recorder, because the destructor removes the filter from it.
    TEventRecorder(QObject* target, QEvent::Type type, std::function<void()> f)
        : FTarget(target), FType(type), F(std::move(f))
    {
        target->installEventFilter(this);
    }
    ~TEventRecorder() override { FTarget->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == FType)
            F();
        // Returning false lets every event through to the target, so the recorder only watches and
        // never changes painting.
        return false;
    }

private:
    QObject* FTarget;
    QEvent::Type FType;
    std::function<void()> F;
};

} // namespace

class TestQEximRep : public QObject {
    Q_OBJECT

private:
    // Imports the row's bytes under a Russian locale in English; the bad
    // lines asked about, the summary and the goods.
    void CheckImportedRows()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, asked);
        QFETCH(QString, summary);
        QFETCH(QString, goods);
        TOpenStore store;
        TScriptedMessages messages;
        ImportUnderRussianLocale(bytes.toStdString(), 2);
        // One box per asked line plus the summary. No answers are scripted here, and the imports
        // shown go on past each question, as the summaries' counts show.
        QCOMPARE(messages.Shown.size(), size_t(asked.size() + 1));
        for (qsizetype i = 0; i < asked.size(); ++i)
            QCOMPARE(QString::fromStdString(messages.Shown[size_t(i)].Text),
                     "Can't import data string:\r\n" + asked[i]);
        QCOMPARE(QString::fromStdString(messages.Shown.back().Text), summary);
        QCOMPARE(QString::fromStdString(GoodsText()), goods);
    }

    // The window's settings go to folders of the test's own, which last
    // as long as the program's options.
    QTemporaryDir FOptions;

private slots:
    // ProgOptions is called while the program folder points at FOptions, so the options and the
    // window's settings are tied to that folder. The folder is then cleared for the tests.
    void initTestCase()
    {
        SetProgramFolder(FOptions.path().toStdString());
        ProgOptions();
        SetProgramFolder(std::string());
    }
    void init()
    {
        // Runs before every test function, so each starts in English and the US locale unless it
        // sets otherwise.
        LoadEnglishTexts();
        QLocale::setDefault(LocaleOf("en"));
    }
    // The default locale is process-wide, so the system's is put back after the last test.
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    void csvFile_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("bytes");
        // The captions follow the language and the separators follow the locale, set apart from
        // each other. The date's shape follows the language: month first with slashes in English,
        // day first with dots otherwise. An empty date is ten blanks, and every line ends with a
        // separator and CR LF.
        QTest::newRow("English, English locale") << 2 << "en" << QByteArray(
            "Code,Name,Price,Date,Qnt,Pks,Cost,\r\n"
            "=\"7\",Tea; green,0.05,          ,0.00,0,0.00,\r\n"
            "=\"=1+2\",=\"=SUM(A1)\",1.00,01/02/2026,1.00,1,1.00,\r\n"
            "=\"00012345\",\"Молоко \"\"Селянське\"\" 2,5%\",1234.50,12/31/2026,10.00,3,12345.00,\r\n");
        QTest::newRow("Russian, Russian locale") << 0 << "ru" << QByteArray(
            "Код;Наименование;Цена;Дата;К-во;Упк;Стоимость;\r\n"
            "=\"7\";\"Tea; green\";0,05;          ;0,00;0;0,00;\r\n"
            "=\"=1+2\";=\"=SUM(A1)\";1,00;02.01.2026;1,00;1;1,00;\r\n"
            "=\"00012345\";\"Молоко \"\"Селянське\"\" 2,5%\";1234,50;31.12.2026;10,00;3;12345,00;\r\n");
        // A Ukrainian export under an English locale: Ukrainian captions and day-first dates, but
        // comma lists and decimal points.
        QTest::newRow("Ukrainian, English locale") << 1 << "en" << QByteArray(
            "Код,Найменування,Ціна,Дата,К-ть,Упк,Вартість,\r\n"
            "=\"7\",Tea; green,0.05,          ,0.00,0,0.00,\r\n"
            "=\"=1+2\",=\"=SUM(A1)\",1.00,02.01.2026,1.00,1,1.00,\r\n"
            "=\"00012345\",\"Молоко \"\"Селянське\"\" 2,5%\",1234.50,31.12.2026,10.00,3,12345.00,\r\n");
        // An English export under a German locale: English captions and month-first dates, but
        // semicolons and decimal commas. That is why "Tea; green" is quoted here and not in the
        // English-locale row.
        QTest::newRow("English, German locale") << 2 << "de" << QByteArray(
            "Code;Name;Price;Date;Qnt;Pks;Cost;\r\n"
            "=\"7\";\"Tea; green\";0,05;          ;0,00;0;0,00;\r\n"
            "=\"=1+2\";=\"=SUM(A1)\";1,00;01/02/2026;1,00;1;1,00;\r\n"
            "=\"00012345\";\"Молоко \"\"Селянське\"\" 2,5%\";1234,50;12/31/2026;10,00;3;12345,00;\r\n");
    }

    void csvFile()
    {
        QFETCH(int, language);
        QFETCH(QString, locale);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const std::string path = dir.filePath("list.csv").toStdString();
        // The whole file must match byte for byte, header and line ends included.
        QCOMPARE(QByteArray::fromStdString(ExportSample(CsvExport, language, locale, path)), bytes);
    }

    void txtFile_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QByteArray>("bytes");
        // Columns of fixed width with right-aligned numbers. Group marks stay in price and cost
        // (1'234.50, 12'345.00), an empty date is all blanks, and the names are written bare, with
        // no quoting.
        QTest::newRow("English") << 2 << QByteArray(
            "Code     Name                                            Price          Date          Qnt     Pks         Cost\r\n"
            "7        Tea; green                                       0.05                       0.00       0         0.00\r\n"
            "=1+2     =SUM(A1)                                         1.00    01/02/2026         1.00       1         1.00\r\n"
            "00012345 Молоко \"Селянське\" 2,5%                      1'234.50    12/31/2026        10.00       3    12'345.00\r\n");
        QTest::newRow("Russian") << 0 << QByteArray(
            "Код      Наименование                                     Цена          Дата         К-во     Упк    Стоимость\r\n"
            "7        Tea; green                                       0.05                       0.00       0         0.00\r\n"
            "=1+2     =SUM(A1)                                         1.00    02.01.2026         1.00       1         1.00\r\n"
            "00012345 Молоко \"Селянське\" 2,5%                      1'234.50    31.12.2026        10.00       3    12'345.00\r\n");
    }

    void txtFile()
    {
        QFETCH(int, language);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const std::string path = dir.filePath("list.txt").toStdString();
        // The locale is always English here, so only the language changes the captions and the
        // date shape.
        QCOMPARE(QByteArray::fromStdString(ExportSample(TxtExport, language, "en", path)), bytes);
    }

    void exportAsksAndOpens_data()
    {
        QTest::addColumn<bool>("csv");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        // A name without an extension gets the export's own extension. A matching extension is
        // kept whatever its case, and any other extension has the export's appended after it.
        QTest::newRow("csv without extension") << true << "list" << "list.csv";
        QTest::newRow("csv in capitals stays") << true << "list.CSV" << "list.CSV";
        QTest::newRow("csv of another extension") << true << "list.txt" << "list.txt.csv";
        QTest::newRow("txt without extension") << false << "list" << "list.txt";
        QTest::newRow("txt of another extension") << false << "list.csv" << "list.csv.txt";
    }

    void exportAsksAndOpens()
    {
        QFETCH(bool, csv);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        TOpenStore store;
        TScriptedMessages messages;
        QTemporaryDir dir;
        TDesk desk(dir.filePath(chosen).toStdString());
        // The cast makes both branches of the conditional the same base type, so one code path
        // serves CSV and TXT.
        TFileExport& exporter = csv ? static_cast<TFileExport&>(CsvExport) : TxtExport;
        exporter.SetLanguage(2);
        // The day is read before Execute, so the check after it also accepts a name made after
        // midnight passed during the run.
        const std::string startDay = FormatDateTime("yyyy-mm-dd", Date());
        exporter.Execute();
        exporter.SetLanguage(0);
        QCOMPARE(desk.Requests.size(), size_t(1));
        const TFileRequest& r = desk.Requests[0];
        QVERIFY(r.Save);
        QCOMPARE(r.Title, std::string("Export rests on warehouse"));
        QCOMPARE(r.Filter, std::string(csv ? "Table file (*.csv)|*.csv" : "Text file (*.txt)|*.txt"));
        QCOMPARE(r.DefaultExt, std::string(csv ? "csv" : "txt"));
        // The suggested folder is the store's path plus "Export", and it must exist once the
        // export has run.
        QCOMPARE(r.Folder, store.Path() + "Export");
        QVERIFY(QFileInfo(QString::fromStdString(r.Folder)).isDir());
        if (r.FileName != startDay) QCOMPARE(r.FileName, FormatDateTime("yyyy-mm-dd", Date()));
        const std::string file = dir.filePath(written).toStdString();
        // Exactly one open is requested, of the file as written, with the extension the rules
        // above give.
        QCOMPARE(desk.Opened, std::vector<std::string>{file});
        // An empty stock book gives the header line only.
        QCOMPARE(ReadFile(file).substr(0, 4), std::string("Code"));
        // The only CR LF is the last two bytes, so the empty book's file is the header line alone.
        QCOMPARE(ReadFile(file).find("\r\n"), ReadFile(file).size() - 2);
        QVERIFY(messages.Shown.empty());
    }

    void exportCancelledOrFailing()
    {
        TOpenStore store;
        TScriptedMessages messages;
        {
            // An empty answer from the dialog: the export writes nothing, opens nothing and shows
            // no box.
            TDesk desk("");
            CsvExport.Execute();
            QVERIFY(desk.Opened.empty());
            QVERIFY(messages.Shown.empty());
        }
        const std::string path = store.Path() + "no-such-folder/list.csv";
        TDesk desk(path);
        TxtExport.SetLanguage(2);
        TxtExport.Execute();
        TxtExport.SetLanguage(0);
        QVERIFY(desk.Opened.empty());
        QCOMPARE(messages.Shown.size(), size_t(1));
        // The box names the file with the ".txt" the export added, then the sentence, then the
        // system's text for a missing folder.
        QCOMPARE(messages.Shown[0].Text,
                 path + ".txt\r\nError while executing export\r\n" + std::strerror(ENOENT));
        QCOMPARE(messages.Shown[0].Caption, std::string("Export rests on warehouse"));
        QCOMPARE(messages.Shown[0].Flags, MB_ONEBUTTON | MB_ICONEXCLAMATION);
        QCOMPARE(messages.Shown[0].FirstHint, std::string("Close error message window"));
        // A full disk: the writes fail when the file's buffer goes out.
        const std::string full = store.Path() + "full.csv";
        // Writes to /dev/full fail with ENOSPC while opening it works, so the failure comes only
        // when buffered bytes are written out.
        std::filesystem::create_symlink("/dev/full", full);
        // Goods give the export rows to write, beyond the header.
        PutSampleGoods();
        desk.Path = full;
        CsvExport.Execute();
        QVERIFY(desk.Opened.empty());
        QCOMPARE(messages.Shown.size(), size_t(2));
        // Only the path at the start of the text is checked for this failure.
        QCOMPARE(messages.Shown[1].Text.substr(0, full.size()), full);
    }

    // A book of several blocks of rows gives the bytes of its rows made one
    // by one, in order, whether one thread or four make the blocks.
    void manyGoodsFile_data()
    {
        QTest::addColumn<bool>("csv");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<unsigned>("threads");
        for (const unsigned threads : {1u, 4u}) {
            const char* on = threads == 1 ? "on one thread" : "on four threads";
            // Each language and format runs with one worker and with four, and the bytes must not
            // depend on the count.
            QTest::addRow("CSV, English, %s", on) << true << 2 << "en" << threads;
            QTest::addRow("CSV, Russian, %s", on) << true << 0 << "ru" << threads;
            QTest::addRow("TXT, Ukrainian, %s", on) << false << 1 << "en" << threads;
        }
    }

    void manyGoodsFile()
    {
        QFETCH(bool, csv);
        QFETCH(int, language);
        QFETCH(QString, locale);
        QFETCH(unsigned, threads);
        // The worker count is set for this test's scope only.
        const TPartThreadsScope workers(threads);
        TFaultEnv env;
        // The store is opened through a fault environment, though no fault is set in this test.
        TOpenStore store(&env);
        TScriptedMessages messages;
        LoadTexts(language);
        QLocale::setDefault(LocaleOf(locale));
        PutManyGoods();
        const std::vector<TGoodsRow> rows = RowsThroughFields();
        // 6181 rows, the whole book, in the order the export writes them.
        QCOMPARE(rows.size(), size_t(ManyGoods));
        // The separators are read again after the locale change at the test's start, so the
        // expected CSV uses the same separators as the export.
        ReadLocaleSeparators();
        // The CSV header gets its CR LF here, while the TXT header line is used as TxtHeaderLine
        // returns it. Every row after it comes from CsvRow or TxtRow.
        std::string expected = csv ? CsvHeaderLine(language, CsvSeparators.List) + "\r\n" : TxtHeaderLine(language);
        for (const TGoodsRow& row : rows)
            expected += csv ? CsvRow(row, CsvSeparators) : TxtRow(row);
        const std::string path = store.Path() + (csv ? "many.csv" : "many.txt");
        TDesk desk(path);
        TFileExport& exporter = csv ? static_cast<TFileExport&>(CsvExport) : TxtExport;
        exporter.SetLanguage(uint8_t(language));
        exporter.Execute();
        exporter.SetLanguage(0);
        QVERIFY(messages.Shown.empty());
        QCOMPARE(desk.Opened, std::vector<std::string>{path});
        const std::string written = ReadFile(path);
        // Sizes are compared first so a mismatch reports two numbers. QVERIFY then avoids printing
        // two strings of several hundred kilobytes.
        QCOMPARE(written.size(), expected.size());
        QVERIFY(written == expected);
    }

    // A write that fails or a row that raises on a worker ends a large
    // export with its error box, with one worker or four; nothing is opened.
    void manyGoodsFailing_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<int>("failingRow");
        QTest::addColumn<unsigned>("threads");
        for (const unsigned threads : {1u, 4u}) {
            const char* on = threads == 1 ? "on one thread" : "on four threads";
            // failingRow carries the case: -1 is a full disk under CSV, -2 a full disk under TXT,
            // and 0 or more is the index of the row that raises.
            QTest::addRow("full disk, CSV, %s", on) << true << -1 << threads;
            QTest::addRow("full disk, TXT, %s", on) << true << -2 << threads;
            QTest::addRow("row of the first block raises, %s", on) << false << 5 << threads;
            // ManyGoods - 1 = 6180 is the last row, in the partial fourth block of 37 rows.
            QTest::addRow("row of the part block raises, %s", on) << false << ManyGoods - 1 << threads;
        }
    }

    void manyGoodsFailing()
    {
        QFETCH(bool, full);
        QFETCH(int, failingRow);
        QFETCH(unsigned, threads);
        const TPartThreadsScope workers(threads);
        TFaultEnv env;
        TOpenStore store(&env);
        TScriptedMessages messages;
        PutManyGoods();
        TFailingCsvExport failing;
        failing.SetLanguage(2);
        // Only the TXT case writes goods.txt, and both full-disk cases put the /dev/full link at
        // this path.
        const std::string path = store.Path() + (failingRow == -2 ? "goods.txt" : "goods.csv");
        if (full)
            std::filesystem::create_symlink("/dev/full", path);
        else
            failing.FailAt = std::to_string(100000 + failingRow);
        TDesk desk(path);
        // In the full-disk CSV case the failing export runs with an empty FailAt, which no row
        // code matches, so only the disk fails.
        TFileExport& exporter = failingRow == -2 ? static_cast<TFileExport&>(TxtExport) : failing;
        exporter.SetLanguage(2);
        exporter.Execute();
        exporter.SetLanguage(0);
        QVERIFY(desk.Opened.empty());
        QCOMPARE(messages.Shown.size(), size_t(1));
        // A full disk reads as a full disk; a failing row has no such reason.
        QCOMPARE(messages.Shown[0].Text, path + "\r\nError while executing export" +
                                             (full ? "\r\n" + std::string(std::strerror(ENOSPC)) : ""));
        QCOMPARE(messages.Shown[0].Flags, MB_ONEBUTTON | MB_ICONEXCLAMATION);
    }

    // What one export wrote comes back through the import, under the
    // reader's locale or any language's separators.
    void importReadsExports_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("reader");
        // The writer's locale sets the file's separators and the reader's locale differs. The last
        // row writes Russian captions with comma separators and reads them under German
        // semicolons.
        QTest::newRow("English file, Russian locale") << 2 << "en" << "ru";
        QTest::newRow("Russian file, English locale") << 0 << "ru" << "en";
        QTest::newRow("Ukrainian file, Ukrainian locale") << 1 << "uk" << "uk";
        QTest::newRow("Russian captions, English separators") << 0 << "en" << "de";
    }

    void importReadsExports()
    {
        QFETCH(int, language);
        QFETCH(QString, writer);
        QFETCH(QString, reader);
        QTemporaryDir dir;
        const std::string path = dir.filePath("goods.csv").toStdString();
        std::string expected;
        {
            // The expected text comes from a store of its own, closed before ExportSample opens
            // another for the export.
            TOpenStore store;
            PutSampleGoods();
            expected = GoodsText();
        }
        // ExportSample leaves the writer's locale as the default, so the reader's locale has to be
        // set after it.
        ExportSample(CsvExport, language, writer, path);
        // The import runs into an empty store, so all three goods come from the file.
        TOpenStore store;
        TScriptedMessages messages;
        TDesk desk(path);
        QLocale::setDefault(LocaleOf(reader));
        CsvImport.SetLanguage(2);
        CsvImport.Execute();
        CsvImport.SetLanguage(0);
        QCOMPARE(GoodsText(), expected);
        QCOMPARE(messages.Shown.size(), size_t(1));
        QCOMPARE(messages.Shown[0].Text, std::string("New products recieved to warehouse: 3"));
        QCOMPARE(messages.Shown[0].Caption, std::string("Import warehouse data"));
        QCOMPARE(messages.Shown[0].Flags, MB_ONEBUTTON | MB_ICONINFORMATION);
        QCOMPARE(messages.Shown[0].FirstHint, std::string("Close the message window"));
        const TFileRequest& r = desk.Requests.at(0);
        QVERIFY(!r.Save);
        QCOMPARE(r.Folder, store.Path() + "Import");
        QCOMPARE(r.Filter, std::string("Table file (*.csv)|*.csv"));
        // The first movement's note names the file the import read.
        Store.Moves().First();
        QCOMPARE(Store.Moves().Note.GetText(), std::string("Import from file goods.csv"));
    }

    void importEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // All four rows must give the same goods: plain UTF-8, UTF-8 after a byte-order mark, a
        // code page 1251 file, and a 1251 line after an ASCII-only header. The last row has no
        // final CR LF.
        QTest::newRow("UTF-8") << QByteArray("=\"1\";Чай «Її»;1,00;;2,00;1;2,00;\r\n");
        QTest::newRow("UTF-8 with a byte-order mark")
            << QByteArray("\xEF\xBB\xBF=\"1\";Чай «Її»;1,00;;2,00;1;2,00;\r\n");
        QTest::newRow("code page 1251")
            << QByteArray("=\"1\";\xD7\xE0\xE9 \xAB\xAF\xBF\xBB;1,00;;2,00;1;2,00;\r\n");
        QTest::newRow("1251 after ASCII lines")
            << QByteArray("Code;Name;Price;Date;Qnt;Pks;Cost;\r\n=\"1\";\xD7\xE0\xE9 \xAB\xAF\xBF\xBB;1,00;;2,00;1;2,00;");
    }

    void importEncodings()
    {
        QFETCH(QByteArray, bytes);
        TOpenStore store;
        TScriptedMessages messages;
        ImportUnderRussianLocale(bytes.toStdString(), 0);
        // Price 1.00, quantity 2.00, packages 1 and cost 2.00, with no date, since GoodsText
        // leaves the date out.
        QCOMPARE(GoodsText(), std::string("1|Чай «Її»|1.00|2.00|1|2.00\n"));
    }

    void importBadLines_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("codes");
        // Answer 1 is Continue and 2 is Stop. Four lines are asked: "garbage", code 2 with -1
        // packages, code 4 with too many fields, and the lower-case caption line. The blank line
        // is passed over without a question.
        QTest::newRow("continue at every bad line") << QList<int>{1, 1, 1, 1}
            << "New products recieved to warehouse: 3\r\nData strings missed in import file: 4"
            << int(MB_ICONINFORMATION) << "1 3 5";
        // Stopping at the third question leaves codes 1 and 3 stored and counts two missed lines.
        // The line where the user stopped is not counted as missed.
        QTest::newRow("stop at the third") << QList<int>{1, 1, 2}
            << "Data import has been interrupted by user!\r\n"
               "New products recieved to warehouse: 2\r\nData strings missed in import file: 2"
            << int(MB_ICONEXCLAMATION) << "1 3";
        QTest::newRow("stop at the first") << QList<int>{2}
            << "Data import has been interrupted by user!\r\nNew products recieved to warehouse: 1"
            << int(MB_ICONEXCLAMATION) << "1";
    }

    void importBadLines()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QString, summary);
        QFETCH(int, icon);
        QFETCH(QString, codes);
        const std::string bytes = "Code;Name;Price;Date;Qnt;Pks;Cost;\r\n"
                                  "=\"1\";A;1,00;;1,00;1;1,00;\r\n"
                                  "garbage\r\n"
                                  "=\"2\";B;1,00;;1,00;-1;1,00;\r\n"
                                  "=\"3\";C;1,00;;1,00;1;1,00;\r\n"
                                  "\r\n"
                                  "=\"4\";D;1,00;x;y;1,00;1;1,00;\r\n"
                                  "code;name;price;date;qnt;pks;cost\r\n"
                                  "=\"5\";E;1,00;;1,00;1;\r\n";
        TOpenStore store;
        TScriptedMessages messages;
        // The answers are taken one per question, in order.
        messages.Answers.assign(answers.begin(), answers.end());
        ImportUnderRussianLocale(bytes, 2);
        QCOMPARE(messages.Shown.size(), size_t(answers.size() + 1));
        const TScriptedMessages::TShown& ask = messages.Shown[0];
        QCOMPARE(ask.Text, std::string("Can't import data string:\r\ngarbage"));
        QCOMPARE(ask.Caption, std::string("Import warehouse data"));
        QCOMPARE(ask.Flags, MB_TWOBUTTONS | MB_ICONEXCLAMATION);
        QCOMPARE(ask.First + "/" + ask.FirstHint + "/" + ask.Second + "/" + ask.SecondHint,
                 std::string("Continue/Pass the data string and continue data import/Stop/"
                             "Stop data import execution"));
        const TScriptedMessages::TShown& last = messages.Shown.back();
        QCOMPARE(QString::fromStdString(last.Text), summary);
        // The summary has the information icon when the import ran to the end, and the exclamation
        // icon when the user stopped it.
        QCOMPARE(last.Flags, MB_ONEBUTTON | icon);
        std::string got;
        for (Store.Goods().First(); !Store.Goods().Eof(); Store.Goods().Next())
            got += (got.empty() ? "" : " ") + Store.Goods().Code.GetText();
        QCOMPARE(QString::fromStdString(got), codes);
    }

    // With the program's box, a bad line is broken into pieces that fit its
    // text, and a failing file's path is shortened to its width.
    void boxTextsFitTheMessageBox()
    {
        // The form gives the font and the label width the pieces are measured against.
        TFormMessageBox form;
        QTemporaryDir dir;
        // The line is longer than the label and holds Cyrillic. Because the joined pieces must
        // equal the original UTF-8 string, no break may fall inside a character.
        const std::string line = "=\"1\";" + std::string(150, 'x') + " Чай Її " + std::string(80, 'y');
        const std::string path = dir.filePath("in.csv").toStdString();
        WriteFile(path, line + "\r\n");
        TOpenStore store;
        TScriptedMessages messages;
        {
            TDesk desk(path);
            CsvImport.SetLanguage(2);
            CsvImport.Execute();
        }
        const std::string prefix = "Can't import data string:\r\n";
        QCOMPARE(messages.Shown.at(0).Text.substr(0, prefix.size()), prefix);
        const QFontMetrics fm(form.LbQuery->font());
        std::string joined;
        const QStringList pieces = QString::fromStdString(messages.Shown[0].Text.substr(prefix.size())).split("\r\n");
        QVERIFY(pieces.size() >= 3);
        for (const QString& piece : pieces) {
            QVERIFY2(fm.horizontalAdvance(piece) < form.LbQuery->width(), qPrintable(piece));
            joined += piece.toStdString();
        }
        // The breaks add nothing but CR LF: the pieces joined again give the line exactly.
        QCOMPARE(joined, line);

        // Two folders of 60 letters that do not exist make the export fail, and its box has to
        // shorten the path with "..." while keeping the file name at the end.
        const std::string deep = store.Path() + std::string(60, 'd') + "/" + std::string(60, 'e') + "/list.csv";
        TDesk desk(deep);
        CsvExport.Execute();
        CsvImport.SetLanguage(0);
        const std::string& text = messages.Shown.back().Text;
        const QString shown = QString::fromStdString(text.substr(0, text.find("\r\n")));
        QVERIFY2(shown.contains("...") && shown.endsWith("/list.csv"), qPrintable(shown));
        QVERIFY(fm.horizontalAdvance(shown) <= form.LbQuery->width());
    }

    void importOfHeaderOnlyOrNothing()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath("in.csv").toStdString();
        // A file holding only the Russian header: the summary counts 0, and since the import's
        // language is 0 the box is in Russian.
        WriteFile(path, "Код;Наименование;Цена;Дата;К-во;Упк;Стоимость;\r\n");
        TOpenStore store;
        TScriptedMessages messages;
        {
            TDesk desk(path);
            CsvImport.Execute();
        }
        QCOMPARE(messages.Shown.size(), size_t(1));
        QCOMPARE(messages.Shown[0].Text, std::string("Принято на склад новых товаров: 0"));
        // An empty answer and a file that does not exist both end without any box, so the count
        // stays at 1.
        for (const std::string& chosen : {std::string(), dir.filePath("missing.csv").toStdString()}) {
            TDesk desk(chosen);
            CsvImport.Execute();
        }
        QCOMPARE(messages.Shown.size(), size_t(1));
    }

    // A group that cannot be written stops the import with the error, its
    // file and the system's reason; its lines are not offered as bad lines,
    // the lines stored before (here before the question about a bad line)
    // stay, and the summary counts them.
    void importStopsAtAWriteError()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath("in.csv").toStdString();
        const std::string good[] = {"=\"1\";A;1,00;;1,00;1;1,00;\r\n", "=\"2\";B;1,00;;1,00;1;1,00;\r\n",
                                    "=\"3\";C;1,00;;1,00;1;1,00;\r\n"};
        for (int k = 0; k < 3; ++k) {
            std::string text;
            for (int i = 0; i < 3; ++i)
                text += (i == k ? "bad line\r\n" : "") + good[i];
            WriteFile(path, text);
            TFaultEnv env;
            TOpenStore store(&env);
            // The file is read through the stock book's environment.
            env.SetContents(path, text);
            TScriptedMessages messages;
            TDesk desk(path);
            // A group writes its movements, its goods, then both headers:
            // the goods records of the group after the question fail.
            env.FailWrite((k > 0 ? 4 : 0) + 2);
            CsvImport.SetLanguage(2);
            CsvImport.Execute();
            CsvImport.SetLanguage(0);
            // The faults are cleared before the checks, so the store closes normally at the end of
            // the iteration.
            env.ClearFaults();
            QCOMPARE(messages.Shown.size(), size_t(3));
            QVERIFY(messages.Shown[0].Text.find("bad line") != std::string::npos);
            const QStringList error = QString::fromStdString(messages.Shown[1].Text).split("\r\n");
            QCOMPARE(error.size(), 3);
            QCOMPARE(error[0].toStdString(), path);
            QCOMPARE(error[1], QString("Error while executing import!"));
            // The third line names the data file being written, under a Data folder, followed by
            // the system's no-space text.
            QVERIFY2(error[2].contains("/Data/") &&
                         error[2].endsWith(QString(": ") + std::strerror(ENOSPC)),
                     qPrintable(error[2]));
            QCOMPARE(messages.Shown[1].Flags, MB_ONEBUTTON | MB_ICONEXCLAMATION);
            // The summary counts the k stored goods and the one bad line, with the exclamation
            // icon, because the import stopped.
            QCOMPARE(messages.Shown[2].Text, "New products recieved to warehouse: " + std::to_string(k) +
                                                 "\r\nData strings missed in import file: 1");
            QCOMPARE(messages.Shown[2].Flags, MB_ONEBUTTON | MB_ICONEXCLAMATION);
            // Goods and movements both hold exactly the lines of the group before the question.
            QCOMPARE(Store.Goods().RecordCount(), k);
            QCOMPARE(Store.Moves().RecordCount(), k);
        }
    }

    // A group whose goods count fails once its movements are counted is in
    // stock, and the summary counts it with the others.
    void importCountsAGroupItsMovementsHold()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath("in.csv").toStdString();
        const std::string text = "=\"1\";A;1,00;;1,00;1;1,00;\r\n=\"2\";B;2,50;;0,33;0;0,83;\r\n";
        WriteFile(path, text);
        TFaultEnv env;
        TOpenStore store(&env);
        env.SetContents(path, text);
        TScriptedMessages messages;
        TDesk desk(path);
        // Movements, goods, movements' header, then the goods' header fails.
        env.FailWrite(4);
        CsvImport.SetLanguage(2);
        CsvImport.Execute();
        CsvImport.SetLanguage(0);
        env.ClearFaults();
        QCOMPARE(messages.Shown.size(), size_t(2));
        QVERIFY(messages.Shown[0].Text.find("Error while executing import!") != std::string::npos);
        // No missed-lines part: both lines are counted, because their group's movements were
        // written.
        QCOMPARE(messages.Shown[1].Text, std::string("New products recieved to warehouse: 2"));
        QCOMPARE(Store.Goods().RecordCount(), 2);
        QCOMPARE(Store.Moves().RecordCount(), 2);
    }

    // A file that cannot be read: the path, the error text and the system's
    // words, no English sentence of ours in a Russian box.
    void importOfAnUnreadableFile()
    {
        QTemporaryDir dir;
        // A folder of the name opens but cannot be read.
        const std::string path = dir.filePath("in.csv").toStdString();
        // A folder named in.csv opens like a file, but reading it fails with EISDIR.
        std::filesystem::create_directory(path);
        TOpenStore store;
        TScriptedMessages messages;
        TDesk desk(path);
        CsvImport.Execute();
        QCOMPARE(messages.Shown.size(), size_t(1));
        QCOMPARE(messages.Shown[0].Text,
                 path + "\r\nОшибка при выполнении импорта!\r\n" + std::strerror(EISDIR));
        QCOMPARE(Store.Goods().RecordCount(), 0);
    }

    // Text the data file cannot store is asked about like any bad line;
    // what 1251 holds in another form is stored as that form.
    void importUnusualText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("goods");
        const QByteArray cafe("=\"1\";Caf\xC3\xA9 M\xC3\xBCller;1,00;;1,00;1;1,00;");
        // The explicit length of 27 keeps the NUL byte, which a plain const char* constructor
        // would stop at.
        const QByteArray nul("=\"3\";a\0b;1,00;;1,00;1;1,00;", 27);
        // Letters that code page 1251 has no place for make the line a bad line, and nothing is
        // stored.
        QTest::newRow("letters 1251 has not") << cafe + "\r\n"
            << QStringList{QString::fromUtf8(cafe)}
            << "New products recieved to warehouse: 0\r\nData strings missed in import file: 1" << "";
        // The expected name shows what is stored for the row's apostrophe and thin space: a right
        // single quote and a plain space.
        QTest::newRow("apostrophe and thin space")
            << QByteArray("=\"2\";\xD0\xBC\xCA\xBC\xD1\x8F\xD1\x82\xD0\xB0 1\xE2\x80\x89kg;1,00;;1,00;1;1,00;\r\n")
            << QStringList{} << "New products recieved to warehouse: 1" << "2|м\u2019ята 1 kg|1.00|1.00|1|1.00\n";
        // A control character of a name is one blank, NUL as well.
        QTest::newRow("a NUL byte") << nul + "\r\n" + "=\"4\";Ok;1,00;;1,00;1;1,00;\r\n"
            << QStringList{} << "New products recieved to warehouse: 2"
            << "3|a b|1.00|1.00|1|1.00\n4|Ok|1.00|1.00|1|1.00\n";
        // A UTF-8 byte-order mark followed by 1251 bytes is still read as 1251, as the stored
        // "Чай" shows.
        QTest::newRow("byte-order mark before 1251")
            << QByteArray("\xEF\xBB\xBF=\"5\";\xD7\xE0\xE9;1,00;;1,00;1;1,00;\r\n")
            << QStringList{} << "New products recieved to warehouse: 1" << "5|Чай|1.00|1.00|1|1.00\n";
    }

    void importUnusualText() { CheckImportedRows(); }

    // Records as spreadsheets and the export write them: quoted fields
    // across line breaks (a break is one blank), headers with every caption
    // quoted, quoted decimal commas in a comma file, amounts in groups, and
    // codes the import would change, which are asked about.
    void importRecords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("goods");
        // A line feed inside a quoted cell joins the two lines with one blank. A header with every
        // caption quoted is passed over like a bare one.
        QTest::newRow("a spreadsheet's multi-line cell and quoted header")
            << QByteArray("\"Code\";\"Name\";\"Price\";\"Date\";\"Qnt\";\"Pks\";\"Cost\"\r\n"
                          "=\"1\";\"Two\nlines\";1,00;;1,00;1;1,00;\r\n=\"2\";B;1,00;;1,00;1;1,00;\r\n")
            << QStringList{} << "New products recieved to warehouse: 2"
            << "1|Two lines|1.00|1.00|1|1.00\n2|B|1.00|1.00|1|1.00\n";
        // A CR LF inside the quotes becomes one blank and doubled quotes become one. The cost is
        // 12.34 × 0.33 = 4.0722, given and stored as 4.07.
        QTest::newRow("CR LF inside a quoted name of a 1251 file")
            << QByteArray("=\"1\";\"\xD7\xE0\xE9\r\n\xEB\xE8\xF1\xF2 \"\"A\"\"\";12,34;;0,33;1;4,07;\r\n")
            << QStringList{} << "New products recieved to warehouse: 1"
            << QString::fromUtf8("1|Чай лист \"A\"|12.34|0.33|1|4.07\n");
        // A comma file under a Russian locale: a bare code keeps its leading zeros, and a name in
        // quotes keeps its comma.
        QTest::newRow("an English spreadsheet's file")
            << QByteArray("\"Code\",\"Name\",\"Price\",\"Date\",\"Qnt\",\"Pks\",\"Cost\"\r\n"
                          "0017,\"Tea, green\",1.00,,2.00,1,2.00\r\n")
            << QStringList{} << "New products recieved to warehouse: 1" << "0017|Tea, green|1.00|2.00|1|2.00\n";
        // A 1251 comma file with quoted decimal commas and groups split by no-break spaces, which
        // are read as 1'234.56 and 1200. The all-empty line is asked about. The stored cost
        // 3'086.40 is 1234.56 × 2.5.
        QTest::newRow("a Russian spreadsheet's comma file in 1251")
            << QByteArray::fromStdString(Utf8ToCp1251(
                   "Код,Наименование,Цена,Дата,К-во,Упк,Стоимость\r\n"
                   "30000001,\"Вино \"\"Южное\"\", красное\",\"345,50\",08.12.2026,\"12,00\",12,\"4146,00\"\r\n"
                   ",,,,,,\r\n"
                   "30000002,Сахар,\"1\u00A0234,56\",08.12.2026,\"2,5\",1\u00A0200,\"3086,40\"\r\n"))
            << QStringList{",,,,,,"} << "New products recieved to warehouse: 2\r\nData strings missed in import file: 1"
            << QString::fromUtf8("30000001|Вино \"Южное\", красное|345.50|12.00|12|4'146.00\n"
                                 "30000002|Сахар|1'234.56|2.50|1200|3'086.40\n");
        // The three codes asked about are a code with letters and a dash, and two thirteen-digit
        // codes, with and without =""; the five-digit and eight-digit codes are stored as written.
        QTest::newRow("codes the import would change")
            << QByteArray("AB-12;Bread;1,00;;1,00;1;1,00;\r\n"
                          "=\"4820000123456\";Milk;1,00;;1,00;1;1,00;\r\n"
                          "4820000123457;Milk;1,00;;1,00;1;1,00;\r\n"
                          "=\"00017\";Ok;1,00;;1,00;1;1,00;\r\n"
                          "48200001;Eight;1,00;;1,00;1;1,00;\r\n")
            << QStringList{"AB-12;Bread;1,00;;1,00;1;1,00;", "=\"4820000123456\";Milk;1,00;;1,00;1;1,00;",
                           "4820000123457;Milk;1,00;;1,00;1;1,00;"}
            << "New products recieved to warehouse: 2\r\nData strings missed in import file: 3"
            << "00017|Ok|1.00|1.00|1|1.00\n48200001|Eight|1.00|1.00|1|1.00\n";
        // A bad record whose quoted name spans lines is asked as one line, with the break shown as
        // a blank.
        QTest::newRow("a bad record across lines is asked as one line")
            << QByteArray("=\"5\";\"Bad\r\nname\";1,00;;1,00;-1;1,00;\r\n=\"6\";B;1,00;;1,00;1;1,00;\r\n")
            << QStringList{"=\"5\";\"Bad name\";1,00;;1,00;-1;1,00;"}
            << "New products recieved to warehouse: 1\r\nData strings missed in import file: 1"
            << "6|B|1.00|1.00|1|1.00\n";
        // A quote that never closes holds only to the end of its line, so the next record still
        // imports.
        QTest::newRow("a quote never closed holds one line")
            << QByteArray("=\"7\";\"Open;1,00;;1,00;1;1,00;\r\n=\"8\";B;1,00;;1,00;1;1,00;\r\n")
            << QStringList{"=\"7\";\"Open;1,00;;1,00;1;1,00;"}
            << "New products recieved to warehouse: 1\r\nData strings missed in import file: 1"
            << "8|B|1.00|1.00|1|1.00\n";
        QTest::newRow("a tab in a bare name")
            << QByteArray("=\"9\";Tea\tgreen;1,00;;1,00;1;1,00;\r\n")
            << QStringList{} << "New products recieved to warehouse: 1" << "9|Tea green|1.00|1.00|1|1.00\n";
    }

    void importRecords() { CheckImportedRows(); }

    // A name the data file would store cut is asked about like a code it
    // would change; blanks around a name go as the name edit drops them,
    // before its length counts. In UTF-8 and in 1251 files.
    void importNames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("goods");
        // The 42-character name is asked about while the 40-character one is stored, so the name's
        // stored length lies between the two.
        const std::string name42 = "Олія соняшникова рафінована Щедрий лан 1 л";
        const std::string name40 = "Олія соняшникова рафінована Щедрий лан 1";
        const std::string cut = "=\"4820001\";" + name42 + ";18,40;;1,00;1;18,40;";
        const std::string whole = "=\"4820002\";" + name40 + ";18,40;;1,00;1;18,40;";
        const QString one = "New products recieved to warehouse: 1";
        const QString stored = QString::fromStdString("4820002|" + name40 + "|18.40|1.00|1|18.40\n");
        for (const bool cp1251 : {false, true}) {
            // Each row runs on the same text in UTF-8 and converted to 1251. The asked lines stay
            // UTF-8 strings, because the question shows the decoded line.
            const auto bytes = [&](const std::string& text) {
                return QByteArray::fromStdString(cp1251 ? Utf8ToCp1251(text) : text);
            };
            const char* file = cp1251 ? ", 1251" : ", UTF-8";
            QTest::newRow((std::string("42 characters") + file).c_str())
                << bytes(cut + "\r\n" + whole + "\r\n") << QStringList{QString::fromStdString(cut)}
                << one + "\r\nData strings missed in import file: 1" << stored;
            // Blanks and a tab around the 40-character name are dropped before its length counts,
            // so it is stored and not asked about.
            QTest::newRow((std::string("40 characters with blanks and a tab around") + file).c_str())
                << bytes("=\"4820002\"; \t " + name40 + "  ;18,40;;1,00;1;18,40;\r\n") << QStringList{} << one
                << stored;
            QTest::newRow((std::string("quoted, blanks inside the quotes") + file).c_str())
                << bytes("=\"4820002\";\"  " + name40 + " \";18,40;;1,00;1;18,40;\r\n") << QStringList{} << one
                << stored;
            QTest::newRow((std::string("a name led by a tab") + file).c_str())
                << bytes("=\"1\";\tТаб на початку назви;1,00;;1,00;1;1,00;\r\n") << QStringList{} << one
                << "1|Таб на початку назви|1.00|1.00|1|1.00\n";
        }
        // A no-break space on each side of a 1251 name is dropped like a blank.
        QTest::newRow("a no-break space before a 1251 name")
            << QByteArray("=\"1\";\xA0\xD7\xE0\xE9\xA0;1,00;;1,00;1;1,00;\r\n") << QStringList{} << one
            << "1|Чай|1.00|1.00|1|1.00\n";
    }

    void importNames() { CheckImportedRows(); }

    // Through the window's menu, a long import shows in the hint panel the
    // lines stored so far each time the window is painted between groups,
    // in the window's language, and the summary comes with the hint cleared.
    void importShowsItsProgressInTheWindow_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("summary");
        // 2500 goods in a form that imports without questions. The hint counts and the summary are
        // checked in each of the three languages.
        QTest::newRow("Russian") << 0 << "Импорт: принято на склад строк: "
                                 << "Принято на склад новых товаров: 2500";
        QTest::newRow("Ukrainian") << 1 << "Імпорт: прийнято на склад рядків: "
                                   << "Прийнято на склад нових товарів: 2500";
        QTest::newRow("English") << 2 << "Import: lines received to warehouse: "
                                 << "New products recieved to warehouse: 2500";
    }

    void importShowsItsProgressInTheWindow()
    {
        QFETCH(int, language);
        QFETCH(QString, stored);
        QFETCH(QString, summary);
        QTemporaryDir dir;
        const std::string path = dir.filePath("list.csv").toStdString();
        std::string text;
        for (int i = 0; i < 2500; ++i)
            text += "=\"" + std::to_string(48200000 + i) + "\";Сир ваговий " + std::to_string(i) +
                    ";12,35;;0,46;1;5,68;\r\n";
        WriteFile(path, text);
        TOpenStore store;
        TScriptedMessages messages;
        TDesk desk(path);
        // The window in the language as the program starts it; it gives
        // the language to the exports and the import.
        const TLanguageBack back;
        // The program's language is what the window hands to the exports and the import. The
        // TLanguageBack above restores it however the test ends.
        ProgOptions().SetLanguage(TLanguage(language));
        LoadTexts(language);
        // The window is made before the recorder, so it is destroyed after it and the recorder can
        // still remove its filter.
        const auto window = std::make_unique<TMainFormStore>();
        TMainFormStore& w = *window;
        w.show();
        // The window has to be active before the clicks, or the menus would not open to the mouse.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // What the hint panel holds each time the status bar is painted.
        QStringList painted;
        // Every paint of the status bar records the hint panel's text at that moment, the repeats
        // included.
        TEventRecorder paints(w.StatusBar, QEvent::Paint, [&] { painted << w.StatusBar->Text(mpHint); });
        QStringList atBoxes;
        // Records the hint as each box is shown. Only the summary box should appear.
        messages.Seen = [&](const TScriptedMessages::TShown&) { atBoxes << w.StatusBar->Text(mpHint); };
        // File, Import, From .csv file with the mouse.
        QTest::mouseClick(w.menuBar(), Qt::LeftButton, {}, w.menuBar()->actionGeometry(w.MenuFile->menuAction()).center());
        QTRY_VERIFY(w.MenuFile->isVisible());
        QTest::mouseClick(w.MenuFile, Qt::LeftButton, {}, w.MenuFile->actionGeometry(w.MenuImport->menuAction()).center());
        QTRY_VERIFY(w.MenuImport->isVisible());
        QAction* item = w.MenuImport->actions().at(0);
        QCOMPARE(item->text().toStdString(), CsvImport.GetCaption());
        // Paints from opening the menus are dropped, so the record starts with the import.
        painted.clear();
        QTest::mouseClick(w.MenuImport, Qt::LeftButton, {}, w.MenuImport->actionGeometry(item).center());
        // The menus close once the item is chosen. Waiting for that lets the checks below see the
        // finished import.
        QTRY_VERIFY(!w.MenuFile->isVisible());
        QCOMPARE(messages.Shown.size(), size_t(1));
        QCOMPARE(QString::fromStdString(messages.Shown[0].Text), summary);
        // The window shows a cleared hint as it shows no hovered action's.
        QCOMPARE(atBoxes.size(), 1);
        QVERIFY2(atBoxes[0].trimmed().isEmpty(), qPrintable(atBoxes[0]));
        QCOMPARE(Store.Goods().RecordCount(), 2500);
        // Each group's count was painted, in order, and the last paint
        // shows the hint cleared.
        QStringList counts;
        // Repeated and blank paints are collapsed, leaving the distinct counts in the order they
        // were painted.
        for (const QString& hint : painted)
            if (!hint.trimmed().isEmpty() && (counts.isEmpty() || counts.back() != hint))
                counts << hint;
        // Counts of 1024, 2048 and 2500, each after a leading blank: two full groups of 1024
        // lines, then the last 452.
        QCOMPARE(counts, (QStringList{" " + stored + "1024", " " + stored + "2048", " " + stored + "2500"}));
        QVERIFY(painted.back().trimmed().isEmpty());
        QVERIFY(w.StatusBar->Text(mpHint).trimmed().isEmpty());
    }

    // A file larger than any goods list is refused before it is read, with
    // a message in the import's language; nothing is received.
    void importOfAFileTooLarge_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("message");
        QTest::newRow("Russian") << 0
            << "Ошибка при выполнении импорта!\r\n"
               "Файл больше 256 МБ и не может быть списком товаров: на склад ничего не принято.";
        QTest::newRow("Ukrainian") << 1
            << "Помилка під час виконання імпорту!\r\n"
               "Файл більший за 256 МБ і не може бути списком товарів: на склад нічого не прийнято.";
        QTest::newRow("English") << 2
            << "Error while executing import!\r\n"
               "The file is larger than 256 MB and cannot be a goods list: nothing was received to warehouse.";
    }

    void importOfAFileTooLarge()
    {
        QFETCH(int, language);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const std::string path = dir.filePath("in.csv").toStdString();
        // A good line, then holes up to one byte over the bound: the file
        // takes no room on the disk.
        WriteFile(path, "=\"1\";A;1,00;;1,00;1;1,00;\r\n");
        // The file keeps its one good line, then holes up to one byte over MaxCsvImportBytes,
        // which cost no disk space.
        std::filesystem::resize_file(path, MaxCsvImportBytes + 1);
        // The bound is at least 256 << 20 = 268435456 bytes, which makes the "256 MB" in the
        // message true.
        QVERIFY(MaxCsvImportBytes >= size_t(256) << 20);
        TOpenStore store;
        TScriptedMessages messages;
        TDesk desk(path);
        CsvImport.SetLanguage(uint8_t(language));
        CsvImport.Execute();
        CsvImport.SetLanguage(0);
        QCOMPARE(messages.Shown.size(), size_t(1));
        // The box gives the path, then the localized sentence and the reason. No bad line is asked
        // about, since the file is refused before it is read.
        QCOMPARE(QString::fromStdString(messages.Shown[0].Text), QString::fromStdString(path) + "\r\n" + message);
        QCOMPARE(messages.Shown[0].Flags, MB_ONEBUTTON | MB_ICONEXCLAMATION);
        QCOMPARE(Store.Goods().RecordCount(), 0);
    }

    // A bad line of 50 MB: the question shows its first characters, cut
    // visibly, in pieces that fit the box.
    void importOfAHugeBadLine()
    {
        TFormMessageBox form;
        QTemporaryDir dir;
        const std::string path = dir.filePath("in.csv").toStdString();
        WriteFile(path, "=\"1\";" + std::string(50 << 20, 'x') + "\r\n=\"2\";B;1,00;;1,00;1;1,00;\r\n");
        TOpenStore store;
        TScriptedMessages messages;
        TDesk desk(path);
        CsvImport.SetLanguage(2);
        CsvImport.Execute();
        CsvImport.SetLanguage(0);
        QCOMPARE(messages.Shown.size(), size_t(2));
        const std::string prefix = "Can't import data string:\r\n";
        const std::string& text = messages.Shown[0].Text;
        QCOMPARE(text.substr(0, prefix.size()), prefix);
        const QStringList pieces = QString::fromStdString(text.substr(prefix.size())).split("\r\n");
        const QString joined = pieces.join(QString());
        QCOMPARE(joined.size(), 300);
        // 300 characters shown: the 5 of the code cell, 294 x's and one ellipsis, 5 + 294 + 1 =
        // 300.
        QCOMPARE(joined, "=\"1\";" + QString(294, 'x') + QChar(0x2026));
        const QFontMetrics fm(form.LbQuery->font());
        for (const QString& piece : pieces)
            QVERIFY(fm.horizontalAdvance(piece) < form.LbQuery->width());
        QCOMPARE(messages.Shown[1].Text,
                 std::string("New products recieved to warehouse: 1\r\nData strings missed in import file: 1"));
    }

    // A data file that already holds control characters in a name and a
    // code: the CSV and TXT exports and the printed list show them as
    // blanks, one line per goods, and the CSV comes back through the import.
    void storedControlCharactersShowAsBlanks()
    {
        QTemporaryDir dir;
        const std::string csv = dir.filePath("goods.csv").toStdString(), txt = dir.filePath("goods.txt").toStdString();
        std::vector<std::string> cells;
        {
            TOpenStore store;
            TScriptedMessages messages;
            // The second Put gives the record whose code and name are overwritten below, with a
            // real date and cost 12.34 × 0.33 = 4.07.
            Put("5", "Plain", "1.00", "1.00", "1", 0);
            Put("0", "x", "12.34", "0.33", "2", EncodeDate(2026, 1, 2));
            TTableStore& g = Store.Goods();
            // The code's raw bytes are "1", CR, LF, "2", with the rest of the array zero. SetData
            // writes them into the field as they are.
            const char code[8] = {'1', '\r', '\n', '2'};
            // A name with a line feed, a tab and a closing CR LF, in a 40-byte buffer.
            const char name[40] = "Two\nlines\tname\r\n";
            g.Edit();
            g.Code.SetData(code);
            g.Name.SetData(name);
            g.Post();
            TDesk desk(csv);
            CsvExport.SetLanguage(2);
            CsvExport.Execute();
            desk.Path = txt;
            TxtExport.SetLanguage(2);
            TxtExport.Execute();
            CsvExport.SetLanguage(0);
            TxtExport.SetLanguage(0);
            TRecordingDevice device;
            cells = PrintedCells(device);
            QVERIFY(messages.Shown.empty());
        }
        QCOMPARE(ReadFile(csv), std::string("Code,Name,Price,Date,Qnt,Pks,Cost,\r\n"
                                            "=\"5\",Plain,1.00,          ,1.00,1,1.00,\r\n"
                                            "=\"1 2\",Two lines name ,12.34,01/02/2026,0.33,2,4.07,\r\n"));
        const std::string text = ReadFile(txt);
        // Three CR and three LF in the TXT file: the header and the two goods, each on one line.
        QCOMPARE(std::count(text.begin(), text.end(), '\n'), 3);
        QCOMPARE(std::count(text.begin(), text.end(), '\r'), 3);
        // The code "1 2" fills its 9-wide column with six blanks. The 15-character name and 33
        // blanks come before the price.
        QVERIFY2(text.find("\r\n1 2      Two lines name " + std::string(25 + 8, ' ') + "12.34") != std::string::npos,
                 text.c_str());
        // Cells 0 to 6 are the captions and 7 to 13 the first goods, so 14 and 15 are the second
        // goods' code and name.
        QCOMPARE(std::vector<std::string>(cells.begin() + 14, cells.begin() + 16),
                 (std::vector<std::string>{"1 2", "Two lines name "}));

        TOpenStore store;
        TScriptedMessages messages;
        TDesk desk(csv);
        CsvImport.SetLanguage(2);
        CsvImport.Execute();
        CsvImport.SetLanguage(0);
        QCOMPARE(messages.Shown.size(), size_t(1));
        // The exported CSV comes back through the import with both goods and no questions.
        QCOMPARE(messages.Shown[0].Text, std::string("New products recieved to warehouse: 2"));
    }

    void listReportRows()
    {
        TOpenStore store;
        TScriptedMessages messages;
        LoadTexts(0);
        PutSampleGoods();
        TRecordingDevice device;
        const std::vector<std::string> cells = PrintedCells(device);
        // The printed list is dd.mm.yy, with eight blanks for no date. The totals are 0 + 1 + 10 =
        // 11.00 quantity, 0 + 1 + 3 = 4 packages and 0.00 + 1.00 + 12345.00 = 12346.00 cost.
        const std::vector<std::string> expected = {
            "Код", "Наименование", "Цена", "Дата", "К-во", "Упк", "Стоимость",
            "7", "Tea; green", "0.05", "        ", "0.00", "0", "0.00",
            "=1+2", "=SUM(A1)", "1.00", "02.01.26", "1.00", "1", "1.00",
            "00012345", "Молоко \"Селянське\" 2,5%", "1'234.50", "31.12.26", "10.00", "3", "12'345.00",
            "Всего наименований: 3", "11.00", "4", "12'346.00"};
        QCOMPARE(cells, expected);
        // The first log line opens the document under the report's Russian title, and the last
        // closes it.
        QCOMPARE(device.Log.front(), std::string("begin Остатки товара на складе"));
        QCOMPARE(device.Log.back(), std::string("end"));
        QVERIFY(messages.Shown.empty());
    }

    // Dates no change writes (a NaN, the infinities, a day past the
    // calendar) export and print as damaged dates, in the date's shape.
    void damagedDatesExportAndPrintAsDamaged()
    {
        TOpenStore store;
        TScriptedMessages messages;
        LoadTexts(0);
        const double inf = std::numeric_limits<double>::infinity();
        Put("1", "a", "1.00", "1.00", "1", std::numeric_limits<double>::quiet_NaN());
        Put("2", "b", "1.00", "1.00", "1", EncodeDate(2026, 1, 2));
        Put("3", "c", "1.00", "1.00", "1", -inf);
        Put("4", "d", "1.00", "1.00", "1", inf);
        Put("5", "e", "1.00", "1.00", "1", 1e300);
        Put("6", "f", "1.00", "1.00", "1", -std::numeric_limits<double>::quiet_NaN());
        // By date: -infinity first, the real date, the day past the
        // calendar, +infinity, then the NaNs.
        TTableStore& g = Store.Goods();
        // The date index orders the damaged values as the comment above says, with both NaNs last.
        g.SetIndex(g.IndDate.get());
        std::string order;
        for (g.First(); !g.Eof(); g.Next())
            order += g.Code.GetText();
        // Codes in date order: 3 (-infinity), 2, 5 (1e300), 4 (+infinity), then 1 and 6, the NaNs.
        QCOMPARE(order, std::string("325416"));
        QTemporaryDir dir;
        TDesk desk(dir.filePath("list.csv").toStdString());
        CsvExport.Execute();
        const std::string csv = ReadFile(desk.Path);
        QCOMPARE(std::count(csv.begin(), csv.end(), '?'), std::ptrdiff_t(5 * 8));
        QVERIFY(csv.find("02.01.2026") != std::string::npos);
        QVERIFY(csv.find("??.??.????") != std::string::npos);
        desk.Path = dir.filePath("list.txt").toStdString();
        TxtExport.Execute();
        const std::string txt = ReadFile(desk.Path);
        QCOMPARE(std::count(txt.begin(), txt.end(), '?'), std::ptrdiff_t(5 * 8));
        TRecordingDevice device;
        const std::vector<std::string> cells = PrintedCells(device);
        QCOMPARE(std::count(cells.begin(), cells.end(), std::string("??.??.??")), std::ptrdiff_t(5));
        QCOMPARE(std::count(cells.begin(), cells.end(), std::string("02.01.26")), std::ptrdiff_t(1));
        QVERIFY(messages.Shown.empty());
    }

    void listReportAfterTotalsOverflow()
    {
        TOpenStore store;
        TScriptedMessages messages;
        // The two costs together overflow the totals, as the "Sum calculation" box below shows.
        Store.InsertGoods("1", "a", "42'949'671.00", "1.00", "1", "");
        Store.InsertGoods("2", "b", "42'949'671.00", "1.00", "1", "");
        TRecordingDevice device;
        device.Height = 10000;
        TPrintManager pm(device);
        TPrintManager* before = SetPrintManager(&pm);
        ListReport.SetLanguage(2);
        ListReport.Execute();
        ListReport.SetLanguage(0);
        SetPrintManager(before);
        // The overflow shows one stop box, and the report still runs to its "end", with the
        // names-total caption printed.
        QCOMPARE(messages.Shown.size(), size_t(1));
        QCOMPARE(messages.Shown[0].Caption, std::string("Sum calculation"));
        QCOMPARE(messages.Shown[0].Flags, MB_ONEBUTTON | MB_ICONSTOP);
        QVERIFY(std::find_if(device.Log.begin(), device.Log.end(), [](const std::string& l) {
                    return l.size() > 14 && l.substr(l.size() - 14) == " Names total: ";
                }) != device.Log.end());
        QCOMPARE(device.Log.back(), std::string("end"));
    }
};

// QTEST_MAIN makes the QApplication the window tests need and runs the private slots. The moc
// include is required because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestQEximRep)
#include "TestQEximRep.moc"
