// A CSV import stopped where no summary follows: killed while a bad-line
// question is open, or cut by a power loss at any write or flush, the start
// after it cut too. Every start until one has shown it tells that the import
// was cut short, with the lines of it in stock and the code and name of the
// last, or that none arrived; never a goods from before the import. An
// import that ran to its end is never told.

#include "StoreStartTest.h"
#include "StoreTestKit.h"

#include "UCsvImportRun.h"
#include "UException.h"
#include "UFaultEnv.h"
#include "UImportGroup.h"
#include "UImportMark.h"
#include "UStoreData.h"
#include "UStoreDataOpen.h"
#include "UTextConst.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>

#include <sys/wait.h>
#include <unistd.h>

using namespace tv;
using namespace tv::testkit;

namespace {

constexpr int32_t Group = TImportGroup::MaxLines;

std::string Code(int i) { return std::to_string(48200000 + i); }
std::string Name(int i) { return "Сир ваговий " + std::to_string(i); }

// A line of a Russian export.
std::string Line(int i) { return "=\"" + Code(i) + "\";" + Name(i) + ";12,35;;0,46;1;5,68;\r\n"; }

std::string Lines(int from, int to)
{
    std::string text;
    for (int i = from; i < to; ++i)
        text += Line(i);
    return text;
}

// A code longer than the field: no separators make the line acceptable.
const std::string BadLine = "=\"4820000000001\";Кава мелена;99,00;;1,00;1;99,00;\r\n";

// What a start told: the text of its first box when that tells of an import.
struct TStart {
    std::string Book;
    std::string Told;
    size_t Boxes = 0;
};

class CsvImportRunCrash : public TStoreStartTest {
protected:
    CsvImportRunCrash()
        : TStoreStartTest([](TStore& store) {
              store.InsertGoods("1", "Zucchini", "2.00", "10.00", "5", "");
              store.InsertGoods("2", "Apple", "1.10", "2.00", "2", "");
          })
    {
    }

    // The import of the text on the book in env; each question is answered
    // from answers in turn (skip when they are out), after asked(env).
    static TCsvImportRun::TSummary Import(TFaultEnv& env, const std::string& text, std::vector<bool> answers = {},
                                          std::function<void()> asked = nullptr)
    {
        TStore store;
        store.SetEnv(&env);
        store.Open(false, "Data");
        size_t question = 0;
        TCsvImportRun run(
            store, {';', ','}, "Import from file list.csv",
            [&](const std::string&) {
                if (asked)
                    asked();
                const size_t i = question++;
                return i < answers.size() ? bool(answers[i]) : true;
            },
            nullptr);
        return run.Run(text);
    }

    // A start on the disk: the book and what it told of an import.
    static TStart Start(TFaultEnv& env)
    {
        TRecordingMessages messages;
        TStore store;
        store.SetEnv(&env);
        store.Open(false, "Data");
        ExpectInvariants(store);
        TStart s;
        s.Book = Snapshot(store);
        s.Boxes = messages.Boxes.size();
        const std::string interrupted = TextTable[SlotImportInterrupted];
        const std::string cut = interrupted.substr(0, interrupted.find("\r\n"));
        if (!messages.Boxes.empty() && messages.Boxes[0].Text.compare(0, cut.size(), cut) == 0)
            s.Told = messages.Boxes[0].Text;
        return s;
    }

    // The book after an import of the first n lines that ran to its end.
    std::string BookAfter(int n)
    {
        TFaultEnv env;
        LoadStart(env);
        Import(env, Lines(0, n));
        return Start(env).Book;
    }

    static std::string ToldAfter(int n) { return n == 0 ? CutImportText(0) : CutImportText(n, Code(n - 1), Name(n - 1)); }

    std::string MarkPath() const { return FFolder.Path() + "Data/" + ImportMarkFileName; }
};

std::vector<int64_t> Kept(const TFaultEnv& env, int keep)
{
    std::vector<int64_t> kept;
    for (const auto& p : env.Pending())
        kept.push_back(keep == 0 ? 0 : keep == 1 ? (p.Truncation ? 1 : p.Size) : (p.Truncation ? 1 : p.Size / 2));
    return kept;
}

// The program killed while the question about a bad line is open: the lines
// before it are in stock, and the next start says how many and which came
// last, or that none did; the start after that says nothing. The import
// that goes on from the question ends and leaves nothing to tell.
struct TQuestionCase {
    const char* Name;
    int Before;  // good lines before the bad one
};

void PrintTo(const TQuestionCase& c, std::ostream* out) { *out << c.Name; }

class CsvImportKilledAtAQuestion : public CsvImportRunCrash, public ::testing::WithParamInterface<TQuestionCase> {};

TEST_P(CsvImportKilledAtAQuestion, TheNextStartTellsWhatArrived)
{
    const TQuestionCase& c = GetParam();
    TFaultEnv env;
    LoadStart(env);
    std::unique_ptr<TFaultEnv> killed;
    const TCsvImportRun::TSummary s =
        Import(env, Lines(0, c.Before) + BadLine + Lines(c.Before, c.Before + 2), {true}, [&] { killed = env.Crash({}); });
    ASSERT_TRUE(killed);
    EXPECT_EQ(s.Received, uint32_t(c.Before + 2));
    const TStart next = Start(*killed);
    EXPECT_EQ(next.Book, BookAfter(c.Before));
    EXPECT_EQ(next.Told, ToldAfter(c.Before));
    EXPECT_EQ(Start(*killed).Told, "") << "told once";
    EXPECT_EQ(Start(env).Told, "") << "an import that ended";
    EXPECT_FALSE(env.FileExists(MarkPath()));
}

INSTANTIATE_TEST_SUITE_P(Lines, CsvImportKilledAtAQuestion,
                         ::testing::Values(TQuestionCase{"AtTheFirstLine", 0}, TQuestionCase{"AfterThreeLines", 3},
                                           TQuestionCase{"AfterAGroupAndTwo", Group + 2}),
                         [](const auto& info) { return std::string(info.param.Name); });

// An import stopped at its question, and one that failed, have ended: their
// summary tells what is in stock, the next start nothing.
TEST_F(CsvImportRunCrash, AnImportThatEndedIsNotTold)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "a group fails" : "stopped at the question");
        TFaultEnv env;
        LoadStart(env);
        if (fails)
            env.FailWrite(6);  // the second group's movements
        const TCsvImportRun::TSummary s = Import(env, Lines(0, Group + 3) + BadLine + Lines(Group + 3, Group + 5), {false});
        env.ClearFaults();
        EXPECT_EQ(bool(s.Failure), fails);
        EXPECT_EQ(s.Received, uint32_t(fails ? Group : Group + 3));
        const TStart next = Start(env);
        EXPECT_EQ(next.Book, BookAfter(int(s.Received)));
        EXPECT_EQ(next.Told, "");
        EXPECT_EQ(next.Boxes, 0u);
    }
}

// A power cut after every step of an import with a question in its middle
// (three groups: a whole one, two lines before the question, two after),
// each pending write dropped, kept or torn; then the start after it cut at
// every step of its own, each loss choice. Each book is the import's first
// lines in whole groups; each start tells them until one has shown the box;
// only an import whose mark is gone may be untold, and then it is whole.
TEST_F(CsvImportRunCrash, EveryCutOfTheImportAndOfTheNextStartIsTold)
{
    const int total = Group + 4;
    const std::string text = Lines(0, Group + 2) + BadLine + Lines(Group + 2, total);
    std::map<std::string, int> books;  // the book after the first n lines, n
    for (int n : {0, Group, Group + 2, total})
        books[BookAfter(n)] = n;
    const auto linesIn = [&](const TStart& s) {
        const auto it = books.find(s.Book);
        EXPECT_NE(it, books.end()) << s.Book.substr(0, 2000);
        return it == books.end() ? -1 : it->second;
    };
    // The mark's removal is the name, then the folder; an import of no
    // line writes the mark and removes it.
    const auto stepsOf = [&](const std::string& t) {
        TFaultEnv env;
        LoadStart(env);
        const int64_t start = env.Steps();
        Import(env, t);
        return env.Steps() - start;
    };
    const int64_t steps = stepsOf(text), untilEnd = steps - 2, marked = stepsOf("") - 2;
    std::map<int, int> seen;  // lines in stock, how often
    int openCuts = 0;
    for (int64_t cut = 0; cut < steps; ++cut)
        for (int keep : {0, 1, 2}) {
            SCOPED_TRACE("cut after step " + std::to_string(cut) + ", keep " + std::to_string(keep));
            TFaultEnv env;
            LoadStart(env);
            env.CutAfter(cut);
            Import(env, text);
            const auto crashed = env.Crash(Kept(env, keep));

            // The next start cut at each of its steps: what it did not show
            // the start after shows, as the disk now has it.
            int64_t openSteps = 0;
            {
                const auto copy = crashed->Crash({});
                const int64_t before = copy->Steps();
                Start(*copy);
                openSteps = copy->Steps() - before;
            }
            for (int64_t openCut = 0; openCut < openSteps; ++openCut)
                for (int openKeep : {0, 1, 2}) {
                    SCOPED_TRACE("start cut after step " + std::to_string(openCut) + ", keep " +
                                 std::to_string(openKeep));
                    const auto opening = crashed->Crash({});
                    opening->CutAfter(openCut);
                    std::string shown;
                    {
                        TRecordingMessages messages;
                        TStore store;
                        store.SetEnv(opening.get());
                        try {
                            store.Open(false, "Data");
                        } catch (const Exception&) {
                        }
                        if (!messages.Boxes.empty())
                            shown = messages.Boxes[0].Text;
                    }
                    const auto recut = opening->Crash(Kept(*opening, openKeep));
                    const TStart after = Start(*recut);
                    const int n = linesIn(after);
                    if (after.Told.empty()) {
                        EXPECT_EQ(shown, ToldAfter(n)) << "told by the start that was cut";
                    } else {
                        EXPECT_EQ(after.Told, ToldAfter(n));
                        EXPECT_TRUE(shown.empty() || shown == after.Told) << shown;
                    }
                    ++openCuts;
                }

            const TStart next = Start(*crashed);
            const int n = linesIn(next);
            ++seen[n];
            if (next.Told.empty()) {
                // Before its mark is on the disk the import has not begun.
                EXPECT_TRUE(cut >= untilEnd ? n == total : cut < marked && n == 0) << n << " lines untold";
            } else {
                EXPECT_EQ(next.Told, ToldAfter(n));
            }
            EXPECT_EQ(Start(*crashed).Told, "") << "told once";
        }
    EXPECT_EQ(seen.size(), books.size()) << "cuts leave each whole group";
    EXPECT_GT(openCuts, 0);
}

// The program killed while its question is open, on the real disk: a child
// process stores three lines, is asked about a line whose code is too long,
// and gets SIGKILL while it waits for the answer. The next start says that
// three lines arrived, the third last; the start after it says nothing.
TEST(CsvImportKilled, AtAQuestionTheNextStartTellsWhatArrived)
{
    LoadEnglishTexts();
    TProgramFolder folder;
    Store.Open(true, "Data");
    Store.InsertGoods("1", "Zucchini", "2.00", "10.00", "5", "");
    Store.Close();
    int asked[2];
    ASSERT_EQ(pipe(asked), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(asked[0]);
        TRecordingMessages messages;
        Store.Open(false, "Data");
        TCsvImportRun run(
            Store, {';', ','}, "Import from file list.csv",
            [&](const std::string&) -> bool {
                const char c = 'q';
                if (write(asked[1], &c, 1) != 1)
                    _exit(2);
                for (;;)
                    pause();
            },
            nullptr);
        run.Run(Lines(0, 3) + BadLine + Lines(3, 5));
        _exit(1);
    }
    close(asked[1]);
    char c = 0;
    const bool questioned = read(asked[0], &c, 1) == 1;
    close(asked[0]);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(questioned) << "the child ended before its question";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    for (const std::string& told : {CutImportText(3, Code(2), Name(2)), std::string()}) {
        TRecordingMessages messages;
        ASSERT_TRUE(BackupAndOpenStoreData());
        EXPECT_EQ(Store.Goods().RecordCount(), 4);
        ExpectInvariants(Store);
        CloseStoreData();
        ASSERT_EQ(messages.Boxes.size(), told.empty() ? 0u : 1u);
        if (!told.empty()) {
            EXPECT_EQ(messages.Boxes[0].Text, told);
        }
    }
}

} // namespace
