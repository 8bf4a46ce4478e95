/*
 * Lays out a one-table report on a print device and holds the program's print manager and its two
 * devices. A report runs BeginReport, then at most one AddTable with the row count, then AddRow
 * for each row, then EndReport. An unfinished report is dropped by AbortReport, the destructor, a
 * new BeginReport or SetDevice. Every printed line moves the shared cursor FY down the page, and
 * data rows alternate shading from the table header on. PrintManager returns a manager set by
 * SetPrintManager, or else one static manager whose device PrinterSetup switches to the user's
 * choice.
 */
#include "UPrint.h"

#include "UDateTime.h"
#include "UException.h"
#include "UPdfFileDevice.h"
#include "UPrinterDevice.h"
#include "UStringUtils.h"
#include "UTextConst.h"

#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPushButton>

#include <algorithm>

namespace tv {

namespace {

// Digits, separators and the tallest Cyrillic capitals: the height of a line
// that any of the program's texts fits into.
const char* const LineSample = "0123456789,.'ЦЇ";

// The blanks between a footer's total and the one on its left.
constexpr int32_t FooterGapBlanks = 3;

// Raised when the page metrics leave no room for the table.
[[noreturn]] void RaisePrinterInitError()
{
    throw Exception(TextTable[SlotPrinterInitError]);
}

} // namespace

TPrintManager::TPrintManager(TPrintDevice& device) : FDevice(&device)
{
    ClearTable();
    ReadPrinterMetrics();
}

// A report still running when the manager goes is aborted on its device, not ended.
TPrintManager::~TPrintManager() { AbortReport(); }

void TPrintManager::ClearTable()
{
    FCaptions.clear();
    FWidths.clear();
    FRightAligned.clear();
    FFooters.clear();
}

void TPrintManager::ReadPrinterMetrics()
{
    int32_t width = 0, height = 0;
    FDevice->PageSize(width, height);
    FPageHeight = height;
    // Margin and right edge follow the page width: a width of 4960 gives a margin of 155 and a
    // right edge of 4883.
    FMargin = width / 32;
    FRightEdge = width - FMargin / 2;
    FPageLineHeight = FDevice->TextHeight(pfPage, LineSample);
    FHeaderLineHeight = FDevice->TextHeight(pfHeader, LineSample);
    FRowLineHeight = FDevice->TextHeight(pfRow, LineSample);
    for (TPrintFont font : {pfPage, pfHeader, pfRow})
        FCellGap[font] = FDevice->TextWidth(font, " ");
}

TPageMetrics TPrintManager::Metrics() const
{
    return {FPageHeight, FPageLineHeight, FHeaderLineHeight, FRowLineHeight};
}

void TPrintManager::SetDevice(TPrintDevice& device)
{
    AbortReport();
    FDevice = &device;
    ReadPrinterMetrics();
}

// Without a choice callback the current device stays.
void TPrintManager::ChooseDevice()
{
    if (FChoose)
        SetDevice(FChoose());
}

void TPrintManager::BeginReport(const std::string& title)
{
    AbortReport();
    FTitle = title;
    FPageNumber = 1;
    FPageCount = 1;
    FY = 0;
    ClearTable();
    FTableAdded = false;
    FDevice->BeginDoc(title);
    FStarted = true;
    // A header that fails aborts the document just begun, so the device is not left with an open
    // document.
    try {
        PrintPageHeader();
    } catch (...) {
        AbortReport();
        throw;
    }
}

void TPrintManager::AddTable(const std::vector<std::string>& captions,
                             const std::vector<int32_t>& widths,
                             const std::vector<bool>& rightAligned, int32_t rowCount,
                             const std::vector<std::string>& footers)
{
    TV_ASSERT(FStarted, "Report must be started");
    TV_ASSERT(!FTableAdded, "Table already added");
    const size_t n = captions.size();
    TV_ASSERT(widths.size() >= n && rightAligned.size() >= n && footers.size() >= n,
              "Invalid columns count");
    const TPageMetrics m = Metrics();
    if (!m.Fits())
        RaisePrinterInitError();
    FCaptions = captions;
    FRightAligned.assign(rightAligned.begin(), rightAligned.begin() + n);
    FFooters.assign(footers.begin(), footers.begin() + n);
    // A total is read as a number: its column takes what its footer needs
    // from the others, and three blanks at its left, so that neighbouring
    // totals stand visibly apart.
    std::vector<int32_t> needed(n);
    for (size_t i = 0; i < n; ++i)
        if (!FFooters[i].empty())
            needed[i] = FDevice->TextWidth(pfHeader, FFooters[i]) + (i == 0 ? 0 : FooterGapBlanks * FCellGap[pfHeader]);
    FWidths = FitColumnsToTexts(
        ShareColumnWidths(std::vector<int32_t>(widths.begin(), widths.begin() + n), FRightEdge - FMargin), needed);
    // A negative row count is taken as zero, so the table footer follows the header at once.
    FRowsLeft = std::max(rowCount, 0);
    // The page count is known before the first "page of" footer is drawn, so every footer shows
    // the same total.
    FPageCount = CountPages(m, FY, FRowsLeft);
    PrintPageFooter();
    FTableAdded = true;
    PrintTableHeader();
    if (FRowsLeft == 0)
        PrintTableFooter();
}

void TPrintManager::AddRow(const std::vector<std::string>& values)
{
    const std::vector<std::string_view> views(values.begin(), values.end());
    AddRow(std::span<const std::string_view>(views));
}

void TPrintManager::AddRow(std::span<const std::string_view> values)
{
    TV_ASSERT(FTableAdded, "Table not added");
    TV_ASSERT(values.size() == FCaptions.size(), "Invalid values count");
    // The last-row flag lets the page check treat the final row, which the table footer follows,
    // apart from the others. A new page repeats the page header, footer and table header.
    if (RowNeedsNewPage(Metrics(), FY, FRowsLeft == 1)) {
        FY = 0;
        ++FPageNumber;
        FDevice->NewPage();
        PrintPageHeader();
        PrintPageFooter();
        PrintTableHeader();
    }
    PrintCells(values, FRowLineHeight, pfRow);
    // Rows beyond the declared count are printed but neither underflow the count nor repeat the
    // footer.
    if (FRowsLeft > 0 && --FRowsLeft == 0)
        PrintTableFooter();
}

void TPrintManager::EndReport()
{
    TV_ASSERT(FStarted, "Report must be started");
    // Without a table, the page footer was never drawn, so the single page gets it here.
    if (!FTableAdded)
        PrintPageFooter();
    FStarted = false;
    FDevice->EndDoc();
}

// Safe to call at any time: it only acts while a report is started, and it clears the flag first,
// so it acts at most once.
void TPrintManager::AbortReport() noexcept
{
    if (!FStarted)
        return;
    FStarted = false;
    FDevice->AbortDoc();
}

void TPrintManager::PrintPageHeader()
{
    const int32_t top = FY, bottom = FY + FPageLineHeight;
    // The title is cut off at the middle of the printable width, and the date below starts no
    // further left, so the two never overlap.
    const int32_t titleRight =
        std::min<int64_t>(int64_t(FMargin) + FDevice->TextWidth(pfPage, FTitle), FRightEdge / 2);
    FDevice->DrawText(FMargin, top, titleRight, bottom, FTitle, pfPage, false);
    std::string date = FormatDateTimeText(Now());
    // The three characters before the date text's last one are dropped, e.g. "abcdefg" becomes
    // "abcdg".
    if (date.size() >= 4)
        date.erase(date.size() - 4, 3);
    const int32_t dateLeft =
        std::max<int64_t>(int64_t(FRightEdge) - FDevice->TextWidth(pfPage, date), FRightEdge / 2);
    FDevice->DrawText(dateLeft, top, FRightEdge, bottom, date, pfPage, true);
    // Half a line of space is left between the page header and what follows.
    FY += FPageLineHeight + FPageLineHeight / 2;
}

void TPrintManager::PrintPageFooter()
{
    // Drawn at the page's bottom whatever FY is, right-aligned.
    const std::string text = FormatText(TextTable[SlotPageOf], {int64_t(FPageNumber), int64_t(FPageCount)});
    FDevice->DrawText(FMargin, FPageHeight - FPageLineHeight, FRightEdge, FPageHeight, text, pfPage,
                     true);
}

void TPrintManager::PrintTableHeader()
{
    TV_ASSERT(FTableAdded, "Table not added");
    // The shade is cleared before and after, so header and footer lines are never shaded and the
    // first data row after them is unshaded.
    FShade = false;
    PrintCells(FCaptions, FHeaderLineHeight, pfHeader);
    FShade = false;
}

void TPrintManager::PrintTableFooter()
{
    TV_ASSERT(FTableAdded, "Table not added");
    FShade = false;
    PrintCells(FFooters, FHeaderLineHeight, pfHeader);
    FShade = false;
}

void TPrintManager::PrintCells(const std::vector<std::string>& texts, int32_t lineHeight,
                               TPrintFont font)
{
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    PrintCells(std::span<const std::string_view>(views), lineHeight, font);
}

void TPrintManager::PrintCells(std::span<const std::string_view> texts, int32_t lineHeight,
                               TPrintFont font)
{
    const int32_t top = FY, bottom = FY + lineHeight;
    if (FShade)
        FDevice->FillRect(FMargin, top, FRightEdge, bottom, ShadeColour);
    // Every cell after the first keeps a blank's width free at its left, so
    // that a text filling the cell before does not run into it.
    int32_t x = FMargin;
    for (size_t i = 0; i < texts.size() && i < FWidths.size(); ++i) {
        // The gap is capped by the column's width, so a column narrower than a blank gets an empty
        // box rather than one starting past its end.
        const int32_t left = i == 0 ? x : std::min(x + FCellGap[font], x + FWidths[i]);
        if (!texts[i].empty())
            FDevice->DrawText(left, top, x + FWidths[i], bottom, texts[i], font, FRightAligned[i]);
        x += FWidths[i];
    }
    FY = bottom;
    // Alternates every line, giving the striped data rows.
    FShade = !FShade;
}

namespace {

TPrintManager* ReplacedManager = nullptr;
bool FileChosen = false;  // the printer set-up chose file output

// Falls back to the PDF device when file output was chosen or no printer can be selected.
TPrintDevice& ChosenDevice()
{
    if (!FileChosen && PrinterDevice().SelectPrinter())
        return PrinterDevice();
    return PdfFileDevice();
}

TPrintManager& ProgramManager()
{
    static TPrintManager manager(ChosenDevice());
    // Done once through the static's initializer: later ChooseDevice calls ask ChosenDevice again.
    static const bool choosing = (manager.SetDeviceChoice(ChosenDevice), true);
    (void)choosing;
    return manager;
}

} // namespace

TPrinterDevice& PrinterDevice()
{
    static TPrinterDevice device;
    return device;
}

TPdfFileDevice& PdfFileDevice()
{
    static TPdfFileDevice device;
    return device;
}

TPrintManager& PrintManager()
{
    if (ReplacedManager)
        return *ReplacedManager;
    return ProgramManager();
}

// Returns the previous replacement; passing null brings back the program's own manager.
TPrintManager* SetPrintManager(TPrintManager* manager)
{
    std::swap(ReplacedManager, manager);
    return manager;
}

bool PrinterSetup(QWidget* parent)
{
    TPrinterDevice& device = PrinterDevice();
    device.SelectPrinter();
    QPrinter& printer = device.Printer();
    QPrintDialog dialog(&printer, parent);
    // The set-up prints nothing: the button that takes its choices is the
    // standard OK, not Qt's "Print".
    if (auto* box = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
            ok->setText(QDialogButtonBox(QDialogButtonBox::Ok).button(QDialogButtonBox::Ok)->text());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The PDF device takes the dialog's page layout, so file output keeps the chosen paper and
    // orientation.
    PdfFileDevice().SetPageLayout(printer.pageLayout());
    device.KeepChosenPrinter();
    FileChosen = printer.outputFormat() == QPrinter::PdfFormat;
    // Switching the device aborts any report in progress and reads the new device's metrics.
    ProgramManager().SetDevice(ChosenDevice());
    return true;
}

} // namespace tv
