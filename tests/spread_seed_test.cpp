// The family of well-separated seeds: distinct modulo 2^31, and starting the generator
// at unrelated points, unlike small consecutive seeds.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "random.h"
#include "run_program.h"

namespace {

TEST(SpreadSeed, TheFirstMillionSeedsAreDistinctModulo2To31)
{
    std::vector<std::int32_t> seeds;
    for (std::int32_t i = 1; i <= 1000000; ++i) {
        std::int32_t seed = spread_seed(i);
        ASSERT_GE(seed, 0) << i;
        seeds.push_back(seed);
    }
    std::sort(seeds.begin(), seeds.end());
    EXPECT_EQ(std::adjacent_find(seeds.begin(), seeds.end()), seeds.end());
}

TEST(SpreadSeed, FirstDrawsLookIndependent)
{
    // Over seeds 1 to 1000 the first waiting time averages about 0.006; over the spread
    // seeds it must average 1 within four standard errors (1/sqrt(1000) each).
    double spread = 0.0;
    double consecutive = 0.0;
    for (std::int32_t i = 1; i <= 1000; ++i) {
        random_seed(spread_seed(i));
        spread += waiting_time(1.0);
        random_seed(i);
        consecutive += waiting_time(1.0);
    }
    EXPECT_NEAR(spread / 1000.0, 1.0, 4.0 / std::sqrt(1000.0));
    EXPECT_LT(consecutive / 1000.0, 0.1);
}

// Runs the tool with `arguments`, its output into `out`; returns the raw wait status.
int run_tool(const std::string& arguments, const std::string& out)
{
    std::string command = "'";
    command += program_path("spreadseeds");
    command += "' ";
    command += arguments;
    command += " > '";
    command += out;
    command += "' 2>&1";
    return std::system(command.c_str());
}

TEST(SpreadSeed, TheToolPrintsTheFamily)
{
    std::string out = (scratch_folder() / "seeds").string();
    int raw = run_tool("5", out);
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
    std::string expected;
    for (std::int32_t i = 1; i <= 5; ++i)
        expected += std::to_string(spread_seed(i)) + "\n";
    EXPECT_EQ(read_file(out), expected);
    for (const char* wrong : {"", "x", "-1", "5 6", "2147483648"}) {
        raw = run_tool(wrong, "/dev/null");
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2) << wrong;
    }
}

TEST(SpreadSeed, TheToolExplainsItself)
{
    std::string out = (scratch_folder() / "usage").string();
    int raw = run_tool("--version", out);
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
    EXPECT_EQ(read_file(out), std::string("spreadseeds (population processes) ") + SUITE_VERSION + "\n");
    raw = run_tool("--help", out);
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
    std::string help = read_file(out);
    EXPECT_TRUE(help.starts_with("spreadseeds: ")) << help;
    EXPECT_NE(help.find("\nUsage: spreadseeds N\n"), std::string::npos) << help;
    EXPECT_NE(help.find("\nExit status: "), std::string::npos) << help;
    // Either word alongside another argument is a wrong command line, not a request.
    for (const char* wrong : {"--help 5", "5 --version", "--helps"}) {
        raw = run_tool(wrong, "/dev/null");
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2) << wrong;
    }
}

} // namespace
