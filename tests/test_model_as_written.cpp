// The model as first written: `model as-written` turns every mend of the
// model off for the whole train, before Start only; the runs in which no
// older mend acts give the very bytes of the bench before its mends could be
// switched; and the record of mends holds each one by name, listed in the
// README.
#include <cstdint>
#include <filesystem>
#include <sstream>

#include "console_test_util.h"
#include "mends.h"

using namespace tormola;

namespace {

using namespace console_test;

const std::string SourceDir = TORMOLA_SOURCE_DIR;
const std::string Loco = SourceDir + "/examples/vehicles/ElectricLoco.chk";
const std::string Coach = SourceDir + "/examples/vehicles/Coach.chk";
const std::filesystem::path Golden = SourceDir + "/tests/fixtures/as_written";

// The byte count and 64-bit FNV-1a digest of a file, as make_golden.py
// writes them.
std::string Digest(const std::string& Bytes)
{
    std::uint64_t H = 0xCBF29CE484222325u;
    for (const char C : Bytes) H = (H ^ static_cast<unsigned char>(C)) * 0x100000001B3u;
    std::ostringstream Out;
    Out << Bytes.size() << ' ' << std::hex;
    Out.width(16);
    Out.fill('0');
    Out << H << '\n';
    return Out.str();
}

class ModelAsWritten : public ConsoleTest {};

TEST_F(ModelAsWritten, RunsWhereNoOlderMendActsGiveTheBytesOfTheModelAsFirstWritten)
{
    for (const char* Name : {"hand", "driven"}) {
        SCOPED_TRACE(Name);
        // The locomotive as it was then: the example has since been tuned
        // to the supply's resistance.
        std::filesystem::copy_file(Golden / "ElectricLoco.chk", Dir / "ElectricLoco.chk",
                                   std::filesystem::copy_options::overwrite_existing);
        const std::string Script = bench_test::ReadWholeFile(Golden / (std::string(Name) + ".txt"));
        ASSERT_FALSE(Script.empty());
        const TRun Run = this->Run("model as-written\n" + Script);
        ASSERT_EQ(Run.Status, 0) << Run.Err;
        EXPECT_EQ(Run.Err, "");
        const std::string Stem = (Golden / Name).string();
        EXPECT_EQ(Run.Out, bench_test::ReadWholeFile(Stem + ".out"));
        EXPECT_EQ(File("run.csv"), bench_test::ReadWholeFile(Stem + ".csv"));
        EXPECT_EQ(Digest(File("log.dat")), bench_test::ReadWholeFile(Stem + ".log"));
    }
}

TEST_F(ModelAsWritten, TheDirectiveIsCheckedWholeAndBelongsBeforeStart)
{
    struct Case {
        std::string Script;
        int Status;
        std::string Err;
    };
    const Case Cases[] = {
        {"model as-written\nload " + Loco + "\nstart\n", 0, ""},
        // A malformed line anywhere: nothing of the script runs.
        {"echo first\nmodel\n", 2, Note(2, "model takes as-written")},
        {"echo first\nmodel as_written\n", 2, Note(2, "model takes as-written")},
        {"echo first\nmodel as-written now\n", 2, Note(2, "model takes as-written")},
        {"load " + Loco + "\nstart\nmodel as-written\n", 0,
         Note(3,
              "model as-written must come before start; the run goes on with the model as the "
              "bench mends it")},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Script);
        const TRun Run = this->Run(C.Script);
        EXPECT_EQ(Run.Status, C.Status);
        EXPECT_EQ(Run.Err, C.Err);
        if (C.Status != 0) {
            EXPECT_EQ(Run.Out, "");
        }
    }
}

// CouplerForceOfTheForcePass: as first written the display and the log
// read the coupler's Force after the motion step has cleared it.
TEST_F(ModelAsWritten, TheCouplerForceShownIsTheClearedOne)
{
    const std::string Pull = "load " + Loco + "\nload " + Coach +
                             "\nstart\ntick 60\npress Mains\npress A+\ntick 60\npress N+\n"
                             "tick 300\nshow Label37\n";
    const TRun Mended = this->Run(Pull);
    const TRun AsWritten = this->Run("model as-written\n" + Pull);
    ASSERT_EQ(Mended.Status, 0);
    ASSERT_EQ(AsWritten.Status, 0);
    EXPECT_NE(Mended.Field("Label37"), " 0.0E+0000 kN");
    EXPECT_EQ(AsWritten.Field("Label37"), " 0.0E+0000 kN");
}

TEST(ModelMends, TheRecordHoldsEveryMendByNameAndTheSwitchTurnsEachOff)
{
    // Nothing but the named bools: a field missing from the names would stay
    // on under the switch.
    EXPECT_EQ(sizeof(TModelMends), std::size(ModelMendSpecs) * sizeof(bool));
    constexpr TModelMends On{};
    constexpr TModelMends Off = TModelMends::AsWritten();
    const std::string Readme = bench_test::ReadWholeFile(SourceDir + "/README.md");
    const std::size_t Section = Readme.find("## Where the bench differs from the model as first");
    ASSERT_NE(Section, std::string::npos);
    const std::string Listed = Readme.substr(Section, Readme.find("\n## ", Section + 1) - Section);
    for (const TModelMendSpec& Mend : ModelMendSpecs) {
        SCOPED_TRACE(Mend.Name);
        EXPECT_TRUE(On.*Mend.Field);
        EXPECT_FALSE(Off.*Mend.Field);
        EXPECT_NE(Listed.find(std::string("`") + Mend.Name + "`"), std::string::npos);
    }
}

}  // namespace
