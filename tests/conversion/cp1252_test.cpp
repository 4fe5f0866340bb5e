/*
 * Checks that Windows-1252 bytes are turned into UTF-8.
 */
#include <gtest/gtest.h>

#include "cp1252_text.h"

namespace kalvoran {
namespace {

using testing::Cp1252ToUtf8;

TEST(Cp1252, DecodesEveryByteToOneCharacter) {
  // The literal is split because the hex escape would otherwise take in the c.
  EXPECT_EQ(Cp1252ToUtf8("Kartonst\xFC"
                         "ck"),
            "Kartonst\u00fcck");
  EXPECT_EQ(Cp1252ToUtf8("\x80\x9F\xA0\xFF"), "\u20ac\u0178\u00a0\u00ff");
  EXPECT_EQ(Cp1252ToUtf8("\x81\x8D"), "\u0081\u008d");  // undefined: kept as controls
  EXPECT_EQ(Cp1252ToUtf8("a\r\n"), "a\r\n");
}

}  // namespace
}  // namespace kalvoran
