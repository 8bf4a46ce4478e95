/*
 * Exercises a file-backed table through a small goods table whose fields, indexes and file name
 * are set in its constructor. Every file lives in an in-memory fault environment, so writes and
 * syncs can be made to fail on demand. Most tests build the same three-record start file, open a
 * fresh table on it and check state, current record, end flag, record order and stored bytes after
 * each call. A refused call is judged by the text of the exception it raises, and an empty text
 * means the call went through.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "UBaseFld.h"
#include "UException.h"
#include "UFaultEnv.h"
#include "UFields.h"
#include "UFile.h"
#include "UIndex.h"
#include "UMoneyFld.h"
#include "URecordView.h"
#include "UTable.h"

using namespace tv;

namespace {

// The file name every TGoods sets, so MakeStartFile and later tables in one environment share one
// file, and env.Contents(Path) reads it back.
const char* const Path = "goods.dat";

// Runs action and returns the text of the exception it throws, or an empty string when it returns
// normally; any exception not caught here propagates to the caller.
std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EFileError& e) {
        // EFileError is tested before the general Exception handler and reports through Text(), so
        // a file error is compared by that text.
        return e.Text();
    } catch (const Exception& e) {
        return e.Message();
    }
    // The empty string is how the tables below mark an allowed call, so no expected refusal
    // message may be empty.
    return "";
}

// A table made as the stock book makes its own: fields and named indexes
// built in the constructor, the indexes added on every Open.
class TGoods : public TTable {
public:
    // Members are built in declaration order: the three fields, then Set pointing at them, then
    // the indexes over Set; moving Set or an index above the fields it uses would hand out
    // pointers to members not yet constructed.
    TIntegerField Id;
    TStringField Name{40};
    TMoneyField Price;
    TFields Set{{&Id, &Name, &Price}};
    // Index names match without regard to case, as the tests reaching "поИмени" through "ПОИМЕНИ"
    // show, while GetIndexName returns the spelling given here.
    std::unique_ptr<TIndex> ById = TIndex::CreateNamed(&Set, "ById", &Id);
    std::unique_ptr<TIndex> ByName = TIndex::CreateNamed(&Set, "поИмени", &Name);
    // A two-field key ordered by name, then price; FindKey on it needs exactly two values, one per
    // field.
    std::unique_ptr<TIndex> ByNamePrice =
        TIndex::CreateCompositeNamed(&Set, "ByNamePrice", {&Name, &Price});
    // Tests clear this to reopen the table with an empty index list, since Close drops the added
    // indexes.
    bool AddIndexesOnOpen = true;

    explicit TGoods(TFileEnv* env)
    {
        Id.SetName("Id");
        // Only Id is a primary key; Insert gives it the next key value from the file, which is why
        // Add never sets it.
        Id.SetPrimaryKey(true);
        Name.SetName("Name");
        Price.SetName("Price");
        SetEnv(env);
        SetFields(&Set);
        SetFileName(Path);
    }

    // The fields die before the base classes close the file.
    ~TGoods() override
    {
        // Close on a closed table throws, as the Close row of StateRules shows, so it is called
        // only while open.
        if (IsOpen())
            Close();
    }

    void Open(bool CreateIfMissing) override
    {
        // Indexes are added after the base Open; if the base Open throws, no AddIndex runs and the
        // index list stays empty.
        TTable::Open(CreateIfMissing);
        if (AddIndexesOnOpen) {
            AddIndex(ById.get());
            AddIndex(ByName.get());
            AddIndex(ByNamePrice.get());
        }
    }

    // The id comes from Insert. Price is in hundredths: 250 is shown as 2.50 by Rows.
    void Add(const std::string& name, uint32_t price)
    {
        Insert();
        Name.SetText(name);
        Price.SetValue(price);
        Post();
    }

    // The records in the current order as id:name:price.
    std::string Rows()
    {
        std::string s;
        // Walks grid rows 0 to RecordCount()-1 in the current index order, or file order with no
        // index, reading columns 0, 1 and 2 as id, name and price text.
        for (int32_t i = 0; i < RecordCount(); ++i)
            s += GetElemText(i, 0) + ":" + GetElemText(i, 1) + ":" + GetElemText(i, 2) + " ";
        return s;
    }

    // The stored records, whatever is being typed.
    std::string StoredRows()
    {
        // The record view reads the stored records, so unlike Rows it does not show an edit or
        // insert in progress.
        const TRecordView view(*this);
        std::string s;
        for (int32_t i = 0; i < view.Count(); ++i)
            s += view.Column(Id).Text(i) + ":" + view.Column(Name).Text(i) + " ";
        return s;
    }

    // Reads the field buffers, so during an edit or insert it shows the typed values, not the
    // stored ones.
    std::string Current() { return std::to_string(Id.GetValue()) + ":" + Name.GetText(); }
};

// The start file: Pear 1, Apple 2, Plum 3 in file order.
void MakeStartFile(TFaultEnv& env)
{
    // Open(true) creates the missing file; ids 1, 2 and 3 are handed out in insert order, and the
    // destructor closes the file on return.
    TGoods t(&env);
    t.Open(true);
    t.Add("Pear", 250);
    t.Add("Apple", 100);
    t.Add("Plum", 300);
}

} // namespace

TEST(TTable, StateRules)
{
    // Expected messages, compared verbatim with the text MessageOf returns.
    const std::string closedT = "Недопустимая операция при закрытой таблице";
    const std::string editing = "Таблица уже находится в режиме редактирования";
    const std::string notEditing = "Таблица не переведена в режим редактирования";
    const std::string notBrowse = "Таблица не переведена в режим просмотра";
    const std::string emptyT = "Недопустимая операция при пустой таблице";
    const std::string closedF = "Недопустимая операция при закрытом файле";
    const std::string openedF = "Недопустимая операция при открытом файле";
    // Start states are numbered 0 to 4 to index startNames and each row's cells.
    enum Start { Closed, Browse, EmptyBrowse, Editing, Inserting };
    const char* startNames[] = {"closed", "browse", "browse, empty", "edit", "insert"};

    // One expected outcome: the message, where empty means allowed, and the state the table must
    // be in afterwards.
    struct Cell {
        std::string message;  // empty: allowed
        TTableState after;
    };
    struct Row {
        const char* op;
        std::function<void(TGoods&)> run;
        Cell cells[5];
    };
    // The state each start keeps; allowedIn uses it both where a call is allowed and where it is
    // refused.
    const Cell stays[5] = {{"", tsClosed}, {"", tsBrowse}, {"", tsBrowse}, {"", tsEdit}, {"", tsInsert}};
    // Builds a row in which the listed starts allow the call and the others refuse it with
    // otherwise, all keeping their state. For RecordCount the Closed cell becomes {closedT,
    // tsClosed} and the other four take their entries from stays.
    auto allowedIn = [&](std::initializer_list<int> states, const std::string& otherwise, Row row) {
        for (int s = 0; s < 5; ++s) {
            bool ok = false;
            for (int a : states) ok = ok || a == s;
            row.cells[s] = ok ? stays[s] : Cell{otherwise, stays[s].after};
        }
        return row;
    };
    // Rows written out cell by cell are calls whose allowed outcome changes the state, or whose
    // refusal message depends on the start: Edit on an empty table gives emptyT, and Delete while
    // closed gives notBrowse rather than closedT.
    std::vector<Row> rows = {
        allowedIn({Browse, EmptyBrowse, Editing, Inserting}, closedT, {"RecordCount", [](TGoods& t) { t.RecordCount(); }, {}}),
        allowedIn({Browse, EmptyBrowse, Editing, Inserting}, closedT, {"GetRecNo", [](TGoods& t) { t.GetRecNo(); }, {}}),
        {"SetRecNo", [](TGoods& t) { t.SetRecNo(0); },
         {{closedT, tsClosed}, {"", tsBrowse}, {"", tsBrowse}, {editing, tsEdit}, {editing, tsInsert}}},
        {"Insert", [](TGoods& t) { t.Insert(); },
         {{closedT, tsClosed}, {"", tsInsert}, {"", tsInsert}, {editing, tsEdit}, {editing, tsInsert}}},
        {"Edit", [](TGoods& t) { t.Edit(); },
         {{closedT, tsClosed}, {"", tsEdit}, {emptyT, tsBrowse}, {editing, tsEdit}, {editing, tsInsert}}},
        {"Post", [](TGoods& t) { t.Post(); },
         {{notEditing, tsClosed}, {notEditing, tsBrowse}, {notEditing, tsBrowse}, {"", tsBrowse}, {"", tsBrowse}}},
        {"Cancel", [](TGoods& t) { t.Cancel(); },
         {{notEditing, tsClosed}, {notEditing, tsBrowse}, {notEditing, tsBrowse}, {"", tsBrowse}, {"", tsBrowse}}},
        {"Delete", [](TGoods& t) { t.Delete(); },
         {{notBrowse, tsClosed}, {"", tsBrowse}, {emptyT, tsBrowse}, {notBrowse, tsEdit}, {notBrowse, tsInsert}}},
        allowedIn({Browse, EmptyBrowse}, notBrowse, {"Empty", [](TGoods& t) { t.Empty(); }, {}}),
        allowedIn({Browse, EmptyBrowse}, notBrowse, {"First", [](TGoods& t) { t.First(); }, {}}),
        allowedIn({Browse, EmptyBrowse}, notBrowse, {"Next", [](TGoods& t) { t.Next(); }, {}}),
        allowedIn({Browse, EmptyBrowse}, notBrowse, {"SetIndex", [](TGoods& t) { t.SetIndex(nullptr); }, {}}),
        allowedIn({Browse, EmptyBrowse}, notBrowse, {"SetIndexName", [](TGoods& t) { t.SetIndexName("BYID"); }, {}}),
        {"Close", [](TGoods& t) { t.Close(); },
         {{closedF, tsClosed}, {"", tsClosed}, {"", tsClosed}, {"", tsClosed}, {"", tsClosed}}},
        {"Open", [](TGoods& t) { t.Open(true); },
         {{"", tsBrowse}, {openedF, tsBrowse}, {openedF, tsBrowse}, {openedF, tsEdit}, {openedF, tsInsert}}},
    };

    for (const Row& row : rows) {
        for (int s = 0; s < 5; ++s) {
            // A fresh environment per cell, so no call sees the file or table left by another.
            TFaultEnv env;
            // EmptyBrowse has no start file, so Open(true) creates an empty one; Closed has the
            // file but never opens the table.
            if (s != EmptyBrowse)
                MakeStartFile(env);
            TGoods t(&env);
            if (s != Closed)
                t.Open(true);
            if (s == Editing)
                t.Edit();
            if (s == Inserting)
                t.Insert();
            // Snapshot of the stored bytes before the call, so the check below can show that a
            // refused call wrote nothing.
            const std::string file = env.Contents(Path);
            const std::string what = std::string(row.op) + " in " + startNames[s];
            // Message and resulting state are both checked, so a refused call must also leave the
            // state as it was.
            EXPECT_EQ(MessageOf([&] { row.run(t); }), row.cells[s].message) << what;
            EXPECT_EQ(t.GetState(), row.cells[s].after) << what;
            if (!row.cells[s].message.empty()) {
                EXPECT_EQ(env.Contents(Path), file) << what << ": a refused operation changed the file";
            }
        }
    }
}

TEST(TTable, IndexAndSearchMessages)
{
    TFaultEnv env;
    MakeStartFile(env);
    TGoods t(&env);
    const std::string closedF = "Недопустимая операция при закрытом файле";
    // Before Open, the searches are refused with the closed-file message, ahead of any check for a
    // missing index.
    EXPECT_EQ(MessageOf([&] { t.FindText("A"); }), closedF);
    EXPECT_EQ(MessageOf([&] { t.FindKey({TVariant("A"), TVariant(uint32_t(1))}); }), closedF);
    EXPECT_EQ(MessageOf([&] { t.GotoKey(); }), closedF);
    // No index is current after Open, so the first three cases fail for want of an index.
    t.Open(false);

    // unnamed has no name, sameName differs from "поИмени" only in case, and notAdded is never
    // passed to AddIndex.
    auto unnamed = TIndex::Create(&t.Set, &t.Price);
    auto sameName = TIndex::CreateNamed(&t.Set, "ПОИМЕНИ", &t.Price);
    auto notAdded = TIndex::CreateNamed(&t.Set, "ByPrice", &t.Price);
    // SetRecNo accepts 0 to RecordCount()-1, here 0 to 2, so -1 and 3 are rejected. The last case
    // selects the composite index successfully before FindText is refused.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"Не задан индексный объект", [&] { t.GotoKey(); }},
        {"Не задан индексный объект", [&] { t.FindKey({TVariant("A"), TVariant(uint32_t(1))}); }},
        {"Не задан индексный объект", [&] { t.FindText("A"); }},
        {"Не определен индексный объект", [&] { t.AddIndex(nullptr); }},
        {"Не задано имя индекса", [&] { t.AddIndex(unnamed.get()); }},
        {"Совпадение имен индексов", [&] { t.AddIndex(sameName.get()); }},
        {"Совпадение имен индексов", [&] { t.AddIndex(t.ById.get()); }},
        {"Индекс не найден в массиве индексов", [&] { t.SetIndex(notAdded.get()); }},
        {"Индекс не найден в массиве индексов", [&] { t.SetIndexName("ByPrice"); }},
        {"Неправильное значение номера записи", [&] { t.SetRecNo(-1); }},
        {"Неправильное значение номера записи", [&] { t.SetRecNo(3); }},
        {"Поиск по тексту невозможен для составного индекса",
         [&] { t.SetIndexName("ByNamePrice"); t.FindText("Apple"); }},
    };
    for (const auto& [message, action] : cases) EXPECT_EQ(MessageOf(action), message) << message;
    // The SetIndexName of the last case took effect; only the FindText after it was refused.
    EXPECT_EQ(t.GetIndexName(), "ByNamePrice");
    EXPECT_EQ(t.Current(), "1:Pear") << "a refused search does not move";
}

TEST(TTable, OpenNavigateAndLoopInIndexOrder)
{
    TFaultEnv env;
    // Open(true) on a missing file gives an empty, browsable table with Eof already set.
    TGoods empty(&env);
    empty.Open(true);
    EXPECT_EQ(empty.GetState(), tsBrowse);
    EXPECT_EQ(empty.RecordCount(), 0);
    EXPECT_TRUE(empty.Eof());
    empty.Close();

    MakeStartFile(env);
    TGoods t(&env);
    t.Open(false);
    // With no index the rows come in file order.
    EXPECT_EQ(t.Rows(), "1:Pear:2.50 2:Apple:1.00 3:Plum:3.00 ") << "file order before an index";
    EXPECT_EQ(t.Current(), "1:Pear");
    t.Next();
    t.Next();
    EXPECT_EQ(t.Current(), "3:Plum");
    EXPECT_FALSE(t.Eof());
    // Next at the last record does not move: Plum stays current and Eof is set instead.
    t.Next();
    EXPECT_EQ(t.Current(), "3:Plum");
    EXPECT_TRUE(t.Eof());

    t.SetRecNo(0);
    // Name order is Apple, Pear, Plum, so Pear, record 0 in file order, becomes record 1.
    t.SetIndexName("ПОИМЕНИ");
    EXPECT_EQ(t.GetIndexName(), "поИмени") << "the index's own spelling";
    EXPECT_EQ(t.GetRecNo(), 1) << "Pear stays current at its sorted place";
    EXPECT_EQ(t.Current(), "1:Pear");
    std::string seen;
    // First clears Eof and Next past the last sets it, ending the loop after three names.
    for (t.First(); !t.Eof(); t.Next()) seen += t.Name.GetText() + " ";
    EXPECT_EQ(seen, "Apple Pear Plum ");

    t.SetIndex(t.ById.get());
    EXPECT_EQ(t.Rows(), "1:Pear:2.50 2:Apple:1.00 3:Plum:3.00 ");
    // An empty name selects no index and restores file order.
    t.SetIndexName("");
    EXPECT_EQ(t.GetIndexName(), "");

    // With AddIndexesOnOpen cleared, the reopened table has no indexes, because Close dropped
    // those added before.
    t.Close();
    t.AddIndexesOnOpen = false;
    t.Open(false);
    EXPECT_EQ(MessageOf([&] { t.SetIndexName("ById"); }), "Индекс не найден в массиве индексов")
        << "Close empties the index list";
    t.AddIndex(t.ById.get());
    t.SetIndexName("ById");
    EXPECT_EQ(t.GetIndexName(), "ById");
}

// Which operations set the end flag, which clear it and which leave it.
TEST(TTable, EndFlagSetClearedOrLeftByEachOperation)
{
    // Moves to the last of three records and steps past it, so Eof is set while Plum stays
    // current.
    auto atEnd = [](TGoods& t) {
        t.SetRecNo(2);
        t.Next();
    };
    struct Case {
        const char* name;
        bool empty;  // a table without records
        std::function<void(TGoods&)> prepare;
        bool before;
        std::function<void(TGoods&)> run;
        bool after;
    };
    // Cancel returns to the record that was current before Insert; on an empty table there is
    // none, and Eof is set instead.
    const std::vector<Case> cases = {
        {"Next at the last record sets it", false, [](TGoods& t) { t.SetRecNo(2); }, false,
         [](TGoods& t) { t.Next(); }, true},
        {"Next that moves clears it", false, [&](TGoods& t) { atEnd(t); t.SetRecNo(0); }, true,
         [](TGoods& t) { t.Next(); }, false},
        {"SetRecNo leaves it", false, atEnd, true, [](TGoods& t) { t.SetRecNo(0); }, true},
        {"First clears it", false, atEnd, true, [](TGoods& t) { t.First(); }, false},
        {"SetIndexName leaves it", false, atEnd, true, [](TGoods& t) { t.SetIndexName("поИмени"); }, true},
        {"a search on a table with records clears it", false,
         [&](TGoods& t) { atEnd(t); t.SetIndexName("поИмени"); }, true, [](TGoods& t) { t.FindText("Zebra"); },
         false},
        {"Insert clears it", false, atEnd, true, [](TGoods& t) { t.Insert(); }, false},
        {"Edit clears it", false, atEnd, true, [](TGoods& t) { t.Edit(); }, false},
        {"Cancel on a table with records leaves it", false, [](TGoods& t) { t.Insert(); }, false,
         [](TGoods& t) { t.Cancel(); }, false},
        {"Cancel on an empty table sets it", true, [](TGoods& t) { t.Insert(); }, false,
         [](TGoods& t) { t.Cancel(); }, true},
        {"Delete before the last leaves it clear", false, [](TGoods& t) { t.SetRecNo(0); }, false,
         [](TGoods& t) { t.Delete(); }, false},
        {"Delete before the last leaves it set", false, [&](TGoods& t) { atEnd(t); t.SetRecNo(0); }, true,
         [](TGoods& t) { t.Delete(); }, true},
        {"Delete of the last record sets it", false, [](TGoods& t) { t.SetRecNo(2); }, false,
         [](TGoods& t) { t.Delete(); }, true},
        {"Empty sets it", false, [](TGoods&) {}, false, [](TGoods& t) { t.Empty(); }, true},
        {"Close clears it", false, atEnd, true, [](TGoods& t) { t.Close(); }, false},
    };
    // Each case gets its own environment. An empty case skips the start file, so Open(true)
    // creates an empty one. The ASSERT stops the test when prepare did not give the expected
    // starting flag.
    for (const Case& c : cases) {
        TFaultEnv env;
        if (!c.empty)
            MakeStartFile(env);
        TGoods t(&env);
        t.Open(true);
        c.prepare(t);
        ASSERT_EQ(t.Eof(), c.before) << c.name;
        c.run(t);
        EXPECT_EQ(t.Eof(), c.after) << c.name;
    }
}

TEST(TTable, SearchesByKeyAndText)
{
    TFaultEnv env;
    MakeStartFile(env);
    TGoods t(&env);
    t.Open(false);
    // These get ids 4 and 5. By name the order is Apple 2, Apple 5, Apricot 4, Pear 1, Plum 3,
    // with an equal name sorting after the earlier insert. By name and price Apple 5 at 0.90 comes
    // before Apple 2 at 1.00.
    t.Add("Apricot", 50);
    t.Add("Apple", 90);

    struct Case {
        const char* index;
        std::function<void()> search;
        std::string current;
        bool eof;
    };
    // A search lands on the first record whose key is not less than the one given. "Ap" finds
    // Apple 2, "" finds the first record, and "Zebra" is past every name and leaves Plum, the last
    // record, current with Eof clear. On ByNamePrice, Apple with 95 passes Apple 90 to reach Apple
    // 100, id 2, while Apple with 0 stops at id 5. On ById the text "3" is read as the key 3.
    const std::vector<Case> cases = {
        {"поИмени", [&] { t.FindText("Ap"); }, "2:Apple", false},
        {"поИмени", [&] { t.FindText("Apr"); }, "4:Apricot", false},
        {"поИмени", [&] { t.FindText("Pl"); }, "3:Plum", false},
        {"поИмени", [&] { t.FindText("Zebra"); }, "3:Plum", false},
        {"поИмени", [&] { t.FindText(""); }, "2:Apple", false},
        {"ById", [&] { t.FindText("3"); }, "3:Plum", false},
        {"ByNamePrice", [&] { t.FindKey({TVariant("Apple"), TVariant(uint32_t(95))}); }, "2:Apple", false},
        {"ByNamePrice", [&] { t.FindKey({TVariant("Apple"), TVariant(uint32_t(0))}); }, "5:Apple", false},
        {"ByNamePrice", [&] { t.FindKey({TVariant("Apple"), TVariant(uint32_t(100))}); }, "2:Apple", false},
    };
    for (const Case& c : cases) {
        t.SetIndexName(c.index);
        // Each search starts from the last record, so any result other than Plum shows that the
        // search moved.
        t.SetRecNo(t.RecordCount() - 1);
        c.search();
        EXPECT_EQ(t.Current(), c.current) << c.index;
        EXPECT_EQ(t.Eof(), c.eof) << c.index;
    }
    // Still on ByNamePrice: a single value for the two-field key is refused, and so is an integer
    // in place of the string Name.
    EXPECT_EQ(MessageOf([&] { t.FindKey({TVariant("Apple")}); }), "Range check error");
    EXPECT_EQ(MessageOf([&] { t.FindKey({TVariant(1), TVariant(uint32_t(1))}); }),
              "Тип варианта не является String");

    // Empty removes every record; the name index is selected again before the search.
    t.Empty();
    t.SetIndexName("поИмени");
    t.FindText("A");
    EXPECT_TRUE(t.Eof()) << "a search on an empty table sets Eof";
}

// A search moves to another record: while a record is edited or inserted it
// is refused, so that it neither loads the found record over the typed
// values nor makes the following Post write that record a second time.
TEST(TTable, SearchesWhileEditingOrInsertingAreRefusedAndKeepTheTypedValues)
{
    struct Search {
        const char* name;
        const char* index;
        std::function<void(TGoods&)> run;
    };
    // Each search would move to an Apple record; "FindText by key" reaches Apple 2 through the
    // integer Id index from text.
    const std::vector<Search> searches = {
        {"GotoKey", "поИмени", [](TGoods& t) { t.GetIndex()->SetKeyText("Apple"); t.GotoKey(); }},
        {"FindKey", "ByNamePrice", [](TGoods& t) { t.FindKey({TVariant("Apple"), TVariant(uint32_t(100))}); }},
        {"FindText", "поИмени", [](TGoods& t) { t.FindText("Apple"); }},
        {"FindText by key", "ById", [](TGoods& t) { t.FindText("2"); }},
    };
    for (const Search& s : searches) {
        for (TTableState state : {tsEdit, tsInsert}) {
            const std::string what = std::string(s.name) + (state == tsEdit ? " while editing" : " while inserting");
            TFaultEnv env;
            MakeStartFile(env);
            TGoods t(&env);
            t.Open(false);
            t.SetIndexName(s.index);
            t.SetRecNo(t.RecordCount() - 1);  // Plum in each order
            if (state == tsEdit)
                t.Edit();
            else
                t.Insert();
            t.Name.SetText("Typed");
            t.Price.SetValue(7);
            const int32_t recNo = t.GetRecNo();
            const std::string typed = t.Current();
            // Stored bytes before the refused search, which must leave them as they are.
            const std::string file = env.Contents(Path);

            EXPECT_EQ(MessageOf([&] { s.run(t); }), "Таблица уже находится в режиме редактирования") << what;
            EXPECT_EQ(t.GetState(), state) << what;
            EXPECT_EQ(t.Current(), typed) << what << ": the typed values were dropped";
            EXPECT_EQ(t.Price.GetValue(), 7u) << what;
            EXPECT_EQ(t.GetRecNo(), recNo) << what;
            EXPECT_EQ(env.Contents(Path), file) << what;

            // Post after the refused search writes only the typed record. Editing replaces Plum's
            // name and price under id 3, inserting adds id 4, and the price of 7 hundredths shows
            // as 0.07.
            t.Post();
            t.SetIndexName("ById");
            EXPECT_EQ(t.Rows(), state == tsEdit ? "1:Pear:2.50 2:Apple:1.00 3:Typed:0.07 "
                                                : "1:Pear:2.50 2:Apple:1.00 3:Plum:3.00 4:Typed:0.07 ")
                << what;
        }
    }
}

TEST(TTable, InsertEditCancelDeleteAndGridText)
{
    TFaultEnv env;
    MakeStartFile(env);
    TGoods t(&env);
    t.Open(false);
    // In name order Apple, Pear, Plum, First makes Apple current.
    t.SetIndexName("поИмени");
    t.First();
    // The new Pear gets id 4 and sorts after the stored Pear, so it lands at record 2 and stays
    // current after Post.
    t.Add("Pear", 1);
    EXPECT_EQ(t.Current(), "4:Pear");
    EXPECT_EQ(t.GetRecNo(), 2) << "after the equal key, current";
    EXPECT_EQ(t.Rows(), "2:Apple:1.00 1:Pear:2.50 4:Pear:0.01 3:Plum:3.00 ");

    t.SetRecNo(1);
    // Insert takes the next key, 5, and shows the new row at grid index RecordCount(), here 4,
    // while row 1 still shows the stored Pear.
    t.Insert();
    EXPECT_EQ(t.Id.GetValue(), 5);
    t.Name.SetText("Typed");
    EXPECT_EQ(t.GetElemText(4, 1), "Typed") << "the row being inserted comes after the last";
    EXPECT_EQ(t.GetElemText(1, 1), "Pear");
    t.Cancel();
    EXPECT_EQ(t.Current(), "1:Pear") << "Cancel goes back to the record that was current";
    t.Insert();
    EXPECT_EQ(t.Id.GetValue(), 5) << "a cancelled insert uses up no key";
    t.Cancel();

    // Pear at record 1 becomes Banana; in the order Apple, Banana, Pear, Plum it is still record 1
    // after Post.
    t.Edit();
    t.Name.SetText("Banana");
    EXPECT_EQ(t.GetElemText(1, 1), "Banana") << "the row being edited shows the typed value";
    EXPECT_EQ(t.GetElemText(2, 1), "Pear");
    t.Post();
    EXPECT_EQ(t.Current(), "1:Banana");
    EXPECT_EQ(t.GetRecNo(), 1);
    // Outside edit or insert a field refuses a new value.
    EXPECT_EQ(MessageOf([&] { t.Name.SetText("x"); }), "Поле нельзя редактировать");

    // The table is closed while still editing, so Zucchini is never posted.
    t.Edit();
    t.Name.SetText("Zucchini");
    t.Close();
    t.Open(false);
    EXPECT_EQ(t.Rows(), "1:Banana:2.50 2:Apple:1.00 3:Plum:3.00 4:Pear:0.01 ")
        << "Close drops the edits, the file keeps the last Post";

    // Reopened without an index, the rows are in file order, so record 3 is Pear, id 4.
    t.SetRecNo(3);
    t.Delete();
    EXPECT_EQ(t.Current(), "3:Plum") << "deleting the last makes the new last current";
    EXPECT_TRUE(t.Eof());
    // Deleting Banana at record 0 shifts Apple to record 0; the Eof set by the previous Delete
    // remains.
    t.SetRecNo(0);
    t.Delete();
    EXPECT_EQ(t.Current(), "2:Apple");
    EXPECT_EQ(t.GetRecNo(), 0);
    EXPECT_TRUE(t.Eof()) << "Delete of a record that is not the last leaves the flag";
    t.Delete();
    t.Delete();
    EXPECT_EQ(t.RecordCount(), 0);
    EXPECT_TRUE(t.Eof());

    t.Close();
    // The next key is still 5 after reopening, so deleting records does not give their ids back.
    t.Open(false);
    EXPECT_EQ(t.RecordCount(), 0);
    t.Add("New", 1);
    EXPECT_EQ(t.Current(), "5:New");
}

// A failed write while posting leaves the table in its state with the typed
// values, and memory, file and the next start agree.
TEST(TTable, FailedPostOrEmptyKeepsTableAndFileAlike)
{
    // start puts the table in the state under test, finish is the call whose write is made to
    // fail, and during is the state the table must keep after that failure.
    struct Case {
        const char* name;
        std::function<void(TGoods&)> start;
        std::function<void(TGoods&)> finish;
        TTableState during;
    };
    const std::vector<Case> cases = {
        {"insert", [](TGoods& t) { t.Insert(); t.Name.SetText("Quince"); }, [](TGoods& t) { t.Post(); }, tsInsert},
        {"edit moving the record",
         [](TGoods& t) { t.SetRecNo(0); t.Edit(); t.Name.SetText("Zucchini"); }, [](TGoods& t) { t.Post(); }, tsEdit},
        {"delete", [](TGoods& t) { t.SetRecNo(1); }, [](TGoods& t) { t.Delete(); }, tsBrowse},
        {"empty", [](TGoods&) {}, [](TGoods& t) { t.Empty(); }, tsBrowse},
    };
    for (const Case& c : cases) {
        for (bool failSync : {false, true}) {
            // n picks which write or sync fails, counting from 1. Once n passes the last write
            // finish makes, finish succeeds, its message is empty and the loop ends, so every
            // write of the call gets its own failing run.
            for (int n = 1;; ++n) {
                TFaultEnv env;
                MakeStartFile(env);
                TGoods t(&env);
                t.Open(false);
                t.SetIndexName("поИмени");
                const std::string before = t.StoredRows();
                c.start(t);
                failSync ? env.FailSync(n) : env.FailWrite(n);
                std::string message = MessageOf([&] { c.finish(t); });
                if (message.empty())
                    break;
                // Faults are cleared before the checks, so the retried Post and the Close and Open
                // below write normally.
                env.ClearFaults();
                const std::string what = std::string(c.name) + (failSync ? " sync " : " write ") + std::to_string(n);
                EXPECT_EQ(message, "Ошибка записи в файл") << what;
                EXPECT_EQ(t.GetState(), c.during) << what;
                const std::string rows = t.StoredRows();
                // An empty stored view is accepted; any other view must equal the records stored
                // before the failed call.
                if (rows != "") {
                    EXPECT_EQ(rows, before) << what;
                }
                // Insert and edit keep their typed values and state, so a second Post after the
                // failure completes the change.
                if (c.during != tsBrowse) {
                    EXPECT_NE(t.Name.GetText(), "") << what << ": typed values kept";
                    t.Post();
                    EXPECT_EQ(t.GetState(), tsBrowse) << what;
                }
                // The rows in memory must equal the rows read back after Close and Open, whichever
                // write failed.
                const std::string inMemory = t.Rows();
                t.Close();
                t.Open(false);
                t.SetIndexName("поИмени");
                EXPECT_EQ(t.Rows(), inMemory) << what << ": the file differs from memory";
            }
        }
    }
}

// The key descriptor holds the largest key: the insert takes it, but the
// post cannot raise the next key value past it, and nothing is written.
TEST(TTable, PostAtTheTopOfTheKeyRangeFailsAndChangesNothing)
{
    TFaultEnv env;
    MakeStartFile(env);
    std::string bytes = env.Contents(Path);
    // Overwrites four bytes of the stored file at a fixed offset and stores the result, so the
    // next Open reads the changed bytes; the checks below expect Insert to hand out 2147483647,
    // the largest int32_t.
    bytes.replace(32 + 32, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    env.SetContents(Path, bytes);

    TGoods t(&env);
    t.Open(false);
    t.SetIndexName("поИмени");
    const std::string before = t.StoredRows();
    // Insert hands out the stored value; only Post throws EIntOverflow, and it leaves the state,
    // the stored rows and the next key value untouched.
    t.Insert();
    EXPECT_EQ(t.Id.GetValue(), 2147483647);
    t.Name.SetText("Apricot");
    EXPECT_THROW(t.Post(), EIntOverflow);
    EXPECT_EQ(t.GetState(), tsInsert);
    EXPECT_EQ(t.StoredRows(), before);
    EXPECT_EQ(t.Id.GetNextKeyValue(), 2147483647);
    t.Cancel();
    t.Close();
    t.Open(false);
    EXPECT_EQ(t.Id.GetNextKeyValue(), 2147483647);
    EXPECT_EQ(t.Rows(), "1:Pear:2.50 2:Apple:1.00 3:Plum:3.00 ");
    // After Cancel and Close the file must equal the patched bytes, so neither the failed Post nor
    // Close wrote anything.
    t.Close();
    EXPECT_EQ(env.Contents(Path), bytes);
}

// Creating the missing file fails while its header is written: the table
// stays closed and takes the next Open.
TEST(TTable, OpenThatFailsToCreateTheFileLeavesTheTableClosed)
{
    // In a fresh environment nothing has written yet, so fault number 1 hits the file creation
    // inside Open(true).
    for (bool failSync : {false, true}) {
        const std::string what = failSync ? "sync" : "write";
        TFaultEnv env;
        TGoods t(&env);
        failSync ? env.FailSync(1) : env.FailWrite(1);
        EXPECT_EQ(MessageOf([&] { t.Open(true); }), "Ошибка записи в файл") << what;
        EXPECT_EQ(t.GetState(), tsClosed) << what;
        EXPECT_FALSE(t.IsOpen()) << what;
        // The base Open threw before AddIndex ran, so no index is current.
        EXPECT_EQ(t.GetIndexName(), "") << what;
        env.ClearFaults();
        // The failed creation leaves no file in the environment.
        EXPECT_TRUE(env.Names().empty()) << what << ": no file is left behind";
        // The same table object opens once the faults are cleared, creating an empty file whose
        // first key is 1.
        t.Open(true);
        EXPECT_EQ(t.RecordCount(), 0) << what;
        t.Add("Pear", 250);
        EXPECT_EQ(t.Current(), "1:Pear") << what;
    }
}
