/*
 * Lays out a printed table in device units. ShareColumnWidths splits a width by ratios,
 * FitColumnsToTexts moves units toward columns whose text needs them, and TPageMetrics with
 * CountPages and RowNeedsNewPage decides where pages break. Intermediate sums are taken in 64
 * bits.
 */
#include "UPrintLayout.h"

#include <algorithm>
#include <cstddef>

namespace tv {

std::vector<int32_t> ShareColumnWidths(const std::vector<int32_t>& relative, int32_t available)
{
    std::vector<int32_t> widths(relative.size(), 0);
    int64_t round = 0;
    // The ratio sum is 64-bit, so many large relative widths cannot overflow it.
    for (int32_t r : relative)
        if (r > 0)
            round += r;
    if (round == 0 || available <= 0)
        return widths;
    // Whole rounds at once, then the part-way round one column at a time.
    const int64_t whole = available / round;
    int64_t left = available - whole * round;
    std::size_t lastGrown = 0;
    for (std::size_t i = 0; i < relative.size(); ++i)
        if (relative[i] > 0) {
            widths[i] = static_cast<int32_t>(whole * relative[i]);
            lastGrown = i;
        }
    // Example: relative {2,1,0} and available 10 give round 3, whole 3, widths {6,3,0} and left 1.
    // Column 0 then takes 2 more (8) and left becomes -1, which the last step takes back, giving
    // {7,3,0}.
    for (std::size_t i = 0; i < relative.size() && left > 0; ++i) {
        if (relative[i] <= 0)
            continue;
        widths[i] += relative[i];
        left -= relative[i];
        lastGrown = i;
    }
    widths[lastGrown] += static_cast<int32_t>(left);
    return widths;
}

std::vector<int32_t> FitColumnsToTexts(std::vector<int32_t> widths, const std::vector<int32_t>& needed)
{
    const std::size_t n = std::min(widths.size(), needed.size());
    // Columns past the end of needed have no need, so all of their width can be given.
    auto spare = [&](std::size_t j) { return int64_t(widths[j]) - (j < n ? needed[j] : 0); };
    for (std::size_t i = 0; i < n; ++i) {
        int64_t lack = int64_t(needed[i]) - widths[i];
        while (lack > 0) {
            std::size_t giver = i;
            for (std::size_t j = 0; j < widths.size(); ++j)
                if (j != i && spare(j) > 0 && (giver == i || widths[j] > widths[giver]))
                    giver = j;
            // No other column can spare units, so this one stays short.
            if (giver == i)
                break;
            const int32_t taken = static_cast<int32_t>(std::min(lack, spare(giver)));
            widths[giver] -= taken;
            widths[i] += taken;
            lack -= taken;
        }
    }
    return widths;
}

bool TPageMetrics::Fits() const
{
    if (PageLine < 0 || HeaderLine < 0 || RowLine <= 0)
        return false;
    // Example: PageLine 100 gives TableTop 150; with HeaderLine 40 and RowLine 30 the need is 260,
    // so PageHeight must be at least 360.
    const int64_t need = int64_t(TableTop()) + HeaderLine + RowLine + HeaderLine;
    return need <= Limit();
}

bool RowNeedsNewPage(const TPageMetrics& m, int32_t y, bool last)
{
    int64_t bottom = int64_t(y) + m.RowLine;
    if (last)
        bottom += m.HeaderLine;
    return bottom > m.Limit();
}

int32_t CountPages(const TPageMetrics& m, int32_t y, int32_t rows)
{
    int32_t pages = 1;
    int64_t sy = y;
    while (rows > 0) {
        sy += m.HeaderLine;
        // With Fits holding and RowLine above 0, each fresh page takes at least one row, so the
        // outer loop ends.
        while (rows > 0 && m.Limit() - sy >= m.RowLine) {
            sy += m.RowLine;
            --rows;
        }
        // A page is also added when the footer row does not fit under the last row placed. With
        // rows at 0 from the start, the count stays 1.
        if (rows > 0 || m.Limit() - sy < m.HeaderLine) {
            ++pages;
            sy = m.TableTop();
        }
    }
    return pages;
}

} // namespace tv
