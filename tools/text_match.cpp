// Matching typed names against known ones, for suggestions.
#include <algorithm>
#include <cctype>
#include <vector>

#include "mctools.h"

namespace tormola {

namespace {

char Lower(char C)
{
    // std::tolower is undefined for negative values other than EOF, and a plain char can be
    // negative.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
}

}  // namespace

std::string Lowered(std::string Text)
{
    std::transform(Text.begin(), Text.end(), Text.begin(), Lower);
    return Text;
}

std::size_t EditDistanceIgnoringCase(const std::string& A, const std::string& B)
{
    std::vector<std::size_t> Row(B.size() + 1);
    for (std::size_t J = 0; J <= B.size(); ++J) Row[J] = J;
    for (std::size_t I = 1; I <= A.size(); ++I) {
        std::size_t Diagonal = Row[0];
        Row[0] = I;
        for (std::size_t J = 1; J <= B.size(); ++J) {
            // Saved before the overwrite, since the next column needs it as its diagonal.
            const std::size_t Above = Row[J];
            const std::size_t Cost = Lower(A[I - 1]) == Lower(B[J - 1]) ? 0 : 1;
            Row[J] = std::min({Row[J] + 1, Row[J - 1] + 1, Diagonal + Cost});
            Diagonal = Above;
        }
    }
    return Row[B.size()];
}

}  // namespace tormola
