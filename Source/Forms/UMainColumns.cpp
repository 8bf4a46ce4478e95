/*
 * Describes the columns of the goods and moves grids and sizes them. Each column entry ties a
 * table field to its alignment, the option getter and setter that keep its width, its caption
 * slot, an index, its searchability and a sample text. MakeGridColumns turns such a list into grid
 * columns with the saved widths, and SaveColumnWidths writes the widths back. FirstColumnWidths
 * fits each sampled column to its caption and samples and gives the rest of the grid to the column
 * without a sample. FirstStartRoom adds up the room every column needs in any of the three
 * languages.
 */
#include "UMainColumns.h"

#include "UDataGrid.h"
#include "UException.h"
#include "ULangTexts.h"
#include "UProgOptions.h"
#include "UStoreData.h"
#include "UTextConst.h"

#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tv {

namespace {

// Until the user has left widths of his own, every column holds what a
// store's goods show: 8-digit codes, prices and quantities to 99'999.99,
// values to 9'999'999.99, 5-digit packs, dates in either form.
constexpr const char* SampleCode = "99999999";
// "|" separates alternatives; the column is made wide enough for the widest of them.
constexpr const char* SampleDate = "99.99.9999|99/99/9999";
constexpr const char* SampleAmount = "99'999.99";
constexpr const char* SamplePacks = "99999";
constexpr const char* SampleValue = "9'999'999.99";

// Finds the field among the table's fields by address and raises when it is absent, so a column
// list used with the wrong table fails in MakeGridColumns.
int32_t FieldNo(const TTable& table, const TField& field)
{
    const TFields* fields = table.Fields();
    for (int32_t i = 0; fields != nullptr && i < fields->Count(); ++i)
        if (fields->Items(i) == &field) return i;
    throw Exception("The table has no field " + field.GetName());
}

// The pixels a text takes, whole: advances keep fractions under slight
// hinting, and the grid ends a text that is wider by any part in "...".
int TextPixels(const QFontMetricsF& metrics, const QString& text)
{
    // Rounded up: an advance of 57.3 gives 58, so the text is never cut to "...".
    return static_cast<int>(std::ceil(metrics.horizontalAdvance(text)));
}

// The text with each 9 as the font's widest digit.
int WidestAdvance(const QFontMetricsF& metrics, const QString& text)
{
    // Starts at '0' and takes a later digit only when it is strictly wider, so ties keep the lower
    // digit.
    QChar widest = '0';
    for (char d = '1'; d <= '9'; ++d)
        if (metrics.horizontalAdvance(QChar(d)) > metrics.horizontalAdvance(widest)) widest = QChar(d);
    QString t = text;
    // With 8 as the widest digit, "99'999.99" is measured as "88'888.88", so digits of any width
    // fit.
    t.replace('9', widest);
    return TextPixels(metrics, t);
}

} // namespace

TMainColumns GoodsColumns(TTableStore& g)
{
    using enum TAlignment;
    using O = TProgOptions;
    // The list's order is the grid's column order; SetColumnCaptions and SaveColumnWidths rely on
    // entry i being column i. Name has no sample, so it takes the leftover width.
    return {
        {&g.Code, taLeftJustify, &O::GetStoreCodeWidth, &O::SetStoreCodeWidth, SlotColCode, g.IndCode.get(), true,
         SampleCode},
        {&g.Name, taLeftJustify, &O::GetStoreNameWidth, &O::SetStoreNameWidth, SlotColName, g.IndName.get(), true,
         nullptr},
        {&g.Cost, taRightJustify, &O::GetStoreCostWidth, &O::SetStoreCostWidth, SlotColPrice, g.IndCost.get(), false,
         SampleAmount},
        {&g.LastDate, taCenter, &O::GetStoreDateWidth, &O::SetStoreDateWidth, SlotColDate, g.IndDate.get(), false,
         SampleDate},
        {&g.Weight, taRightJustify, &O::GetStoreWeightWidth, &O::SetStoreWeightWidth, SlotColQuantity,
         g.IndWeight.get(), false, SampleAmount},
        {&g.PCount, taRightJustify, &O::GetStoreCountPWidth, &O::SetStoreCountPWidth, SlotColPacks, g.IndPock.get(),
         false, SamplePacks},
        {&g.Sum, taRightJustify, &O::GetStoreSumWidth, &O::SetStoreSumWidth, SlotColCost, g.IndSum.get(), false,
         SampleValue},
    };
}

TMainColumns MovesColumns(TTableMoves& m)
{
    using enum TAlignment;
    using O = TProgOptions;
    // Direction has no sample, so in the moves grid it takes the leftover room.
    return {
        {&m.MoveDate, taCenter, &O::GetMovesDateWidth, &O::SetMovesDateWidth, SlotColDate, nullptr, false, SampleDate},
        {&m.Direction, taCenter, &O::GetMovesMoveWidth, &O::SetMovesMoveWidth, SlotColMove, nullptr, false, nullptr},
        {&m.Weight, taRightJustify, &O::GetMovesWeightWidth, &O::SetMovesWeightWidth, SlotColQuantity, nullptr,
         false, SampleAmount},
        {&m.PCount, taRightJustify, &O::GetMovesCountPWidth, &O::SetMovesCountPWidth, SlotColPacks, nullptr, false,
         SamplePacks},
        {&m.Sum, taRightJustify, &O::GetMovesSumWidth, &O::SetMovesSumWidth, SlotColSum, nullptr, false, SampleValue},
    };
}

std::vector<TDataGridColumn> MakeGridColumns(const TMainColumns& columns, const TTable& table,
                                             TProgOptions& options)
{
    std::vector<TDataGridColumn> made;
    for (const TMainColumn& c : columns)
        made.push_back(MakeDataGridColumn(FieldNo(table, *c.Field), c.Alignment, (options.*c.Width)(),
                                          TextTable[c.Caption], c.Index, c.Searchable));
    return made;
}

void SetColumnCaptions(TDataGrid& grid, const TMainColumns& columns)
{
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) grid.SetColumnCaption(i, TextTable[columns[i].Caption]);
}

void SaveColumnWidths(const TDataGrid& grid, const TMainColumns& columns, TProgOptions& options)
{
    // A section holds its column and the column's grid line.
    int section = 0;
    // A section of 101 pixels stores a width of 100.
    for (const TMainColumn& c : columns) (options.*c.SetWidth)(grid.Header()->sectionSize(section++) - 1);
}

// A cell's text stands 2 pixels in from the left, 1 from the right; a
// caption 3 from either side.
std::vector<int> FirstColumnWidths(const TDataGrid& grid, int gridWidth, const TMainColumns& columns)
{
    const QFontMetricsF metrics(grid.font());
    std::vector<int> widths;
    int rest = -1, used = 0, column = 0;
    for (const TMainColumn& c : columns) {
        // The caption comes from the model, so it is measured in the language currently shown.
        const QString caption = grid.model()->headerData(column++, Qt::Horizontal).toString();
        if (!c.Sample) {
            rest = static_cast<int>(widths.size());
            widths.push_back(0);
            continue;
        }
        // The width is the largest of the caption and each sample alternative with their margins.
        // The width plus 1 for the grid line is added to used.
        int w = TextPixels(metrics, caption) + 5;
        for (const QString& text : QString(c.Sample).split('|')) w = std::max(w, WidestAdvance(metrics, text) + 3);
        widths.push_back(w);
        used += w + 1;
    }
    // The leftover is the sections' room minus the sampled columns and their lines, never less
    // than the grid's minimum: a room of 700 with 520 used gives 179.
    if (rest >= 0) widths[rest] = std::max(TDataGrid::MinColumnWidth(), grid.SectionsRoom(gridWidth) - used - 1);
    return widths;
}

int FirstStartRoom(const QFont& font, const TMainColumns& columns, const QStringList& restTexts)
{
    const QFontMetricsF metrics(font);
    // All three languages are measured, so the room fits whichever language is chosen later.
    TTextTable languages[3];
    languages[0].Load(RusTexts);
    languages[1].Load(UkrTexts);
    languages[2].Load(EngTexts);
    int room = 0;
    for (const TMainColumn& c : columns) {
        int w = 0;
        for (const TTextTable& texts : languages)
            w = std::max(w, TextPixels(metrics, QString::fromStdString(texts[c.Caption])) + 5);
        // A column without a sample measures restTexts instead.
        const QStringList samples = c.Sample ? QString(c.Sample).split('|') : restTexts;
        for (const QString& text : samples) w = std::max(w, WidestAdvance(metrics, text) + 3);
        room += w + 1;
    }
    return room;
}

int GridColumnOf(const TDataGrid& grid, const TMainColumns& columns, const TField& field)
{
    // Counts the fixed columns in front; -1 when the field has no column in the list.
    for (int i = 0; i < static_cast<int>(columns.size()); ++i)
        if (columns[i].Field == &field) return i + grid.FixedCols();
    return -1;
}

} // namespace tv
