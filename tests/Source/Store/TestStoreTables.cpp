// What the window reaches through the stock book's tables: the table's
// operations, never the data file's bytes, the block of records or a record
// write past the state machine. Checked when this file compiles; each check
// is shown to bite on the engine's own classes first.

#include "UDatArr.h"
#include "UStoreData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

using namespace tv;

namespace {

template <class T> concept Seeks = requires(T& t) { t.Seek(int64_t{0}, 0); };
template <class T> concept Reads = requires(T& t, char* b) { t.Read(b, 1); t.ReadAt(0, b, 1); };
template <class T> concept Writes = requires(T& t) { t.Write("x", 1); };
template <class T> concept Truncates = requires(T& t) { t.Truncate(); };
template <class T> concept Flushes = requires(T& t) { t.Flush(); };
template <class T> concept ResizesTheBlock = requires(T& t) { t.SetElemCount(0); };
template <class T> concept MovesInTheBlock = requires(T& t) { t.SetCurElem(0); t.Locate(); };
template <class T> concept WritesRecords =
    requires(T& t) { t.AppendRecord(); t.WriteRecord(); t.DeleteRecord(); };
template <class T> concept MovesTheRecordOffset = requires(T& t) { t.SetRecordOffset(0); };
template <class T> concept TakesFields = requires(T& t) { t.SetFields(nullptr); };
template <class T> concept KeepsGroupTails = requires(T& t) { t.Group().SetKeepsTail(true); };
template <class T> concept ShortensGroups = requires(T& t) { t.Group().Shorten(0); t.Group().Drop(); };
template <class T> concept AppendsGroups = requires(T& t, const uint8_t* r) {
    t.Group().Write(r, 1); t.Group().Prepare(); t.Group().Unprepare(); t.Group().Count();
};
template <class T> concept ReadsGroups = requires(T& t) { t.Group().Records(); t.Group().Data(); };
template <class T> concept SettlesGroups = requires(T& t) { t.Settle(); };
template <class T> constexpr bool ReachesTheGroup =
    ShortensGroups<T> || AppendsGroups<T> || ReadsGroups<T> || SettlesGroups<T>;

template <class T> constexpr bool ReachesTheBytes =
    Seeks<T> || Reads<T> || Writes<T> || Truncates<T> || Flushes<T> ||
    std::is_convertible_v<T*, TFile*>;
template <class T> constexpr bool ReachesTheBlock =
    ResizesTheBlock<T> || MovesInTheBlock<T> || WritesRecords<T> || MovesTheRecordOffset<T> ||
    std::is_convertible_v<T*, TDatFile*> || std::is_convertible_v<T*, TDatArr*>;

// The checks name what the engine's own classes offer.
static_assert(Seeks<TDatArr> && Reads<TDatArr> && Writes<TDatArr> && Truncates<TDatArr> &&
              Flushes<TDatArr>);
static_assert(ResizesTheBlock<TDatArr> && MovesInTheBlock<TDatArr> && WritesRecords<TDatArr> &&
              MovesTheRecordOffset<TDatArr> && TakesFields<TDatArr> && KeepsGroupTails<TDatArr> &&
              ShortensGroups<TDatArr>);
static_assert(AppendsGroups<TDatArr> && ReadsGroups<TDatArr> && SettlesGroups<TDatArr>);

using TGoodsTable = std::remove_reference_t<decltype(Store.Goods())>;
using TMovesTable = std::remove_reference_t<decltype(Store.Moves())>;

static_assert(!ReachesTheBytes<TTable> && !ReachesTheBlock<TTable>);
static_assert(!ReachesTheBytes<TGoodsTable> && !ReachesTheBlock<TGoodsTable>);
static_assert(!ReachesTheBytes<TMovesTable> && !ReachesTheBlock<TMovesTable>);
// A table's fields and its tail keeping are set up by the table itself.
static_assert(!TakesFields<TGoodsTable> && !KeepsGroupTails<TGoodsTable>);
static_assert(!TakesFields<TMovesTable> && !KeepsGroupTails<TMovesTable>);
// The import's group append is reached through the import's own unit only.
static_assert(!ReachesTheGroup<TGoodsTable> && !ReachesTheGroup<TMovesTable>);

} // namespace
