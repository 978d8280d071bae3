// The reference pages are checked against the code: every key the reader
// reads is described in docs/vehicle-files.md, every display field in
// docs/bench.md.
#include <gtest/gtest.h>

#include <string>

#include "bench_test_util.h"
#include "chk_sections.h"
#include "unit1.h"

using namespace tormola;

namespace {

const std::string SourceDir = TORMOLA_SOURCE_DIR;

std::string Page(const char* Name)
{
    return bench_test::ReadWholeFile(SourceDir + "/docs/" + Name);
}

bool Mentions(const std::string& Text, const std::string& Name)
{
    return Text.find("`" + Name + "`") != std::string::npos;
}

TEST(Docs, VehicleFilesDescribesEveryMarkerAndKey)
{
    const std::string Text = Page("vehicle-files.md");
    ASSERT_FALSE(Text.empty());
    std::size_t Keys = 0;
    for (const chk::CatalogueSection& Section : chk::SectionCatalogue()) {
        EXPECT_TRUE(Mentions(Text, Section.Marker)) << Section.Marker;
        for (const chk::CatalogueKey& Key : Section.Keys) {
            ++Keys;
            // A prefixed power-source key is described once, by its own name.
            EXPECT_TRUE(Mentions(Text, Key.BaseKey)) << Section.Marker << " " << Key.BaseKey;
        }
    }
    EXPECT_GT(Keys, 100u);
    for (const char* Prefix : {"L", "AlterL", "H", "AlterH"})
        EXPECT_TRUE(Mentions(Text, Prefix)) << Prefix;
}

TEST(Docs, BenchDescribesEveryDisplayField)
{
    const std::string Text = Page("bench.md");
    ASSERT_FALSE(Text.empty());
    for (const std::string& Field : TForm1::FieldNames())
        EXPECT_TRUE(Mentions(Text, Field)) << Field;
}

TEST(Docs, TheReadmeLinksBothPages)
{
    const std::string Readme = bench_test::ReadWholeFile(SourceDir + "/README.md");
    EXPECT_NE(Readme.find("(docs/vehicle-files.md)"), std::string::npos);
    EXPECT_NE(Readme.find("(docs/bench.md)"), std::string::npos);
}

}  // namespace
