#pragma once
// Colours read back from a drawn frame, compared with room for the renderer's rounding.
#include <gtest/gtest.h>

#include <cstdlib>

#include "eng/Types.h"

namespace colours {

// Red, green and blue each within `tol` of the wanted colour; alpha is not compared.
inline ::testing::AssertionResult within(eng::Color4B got, eng::Color4B want, int tol) {
    auto d = [](int a, int b) { return std::abs(a - b); };
    if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b)
                                         << ") want (" << int(want.r) << "," << int(want.g) << "," << int(want.b)
                                         << ")";
}

}  // namespace colours
