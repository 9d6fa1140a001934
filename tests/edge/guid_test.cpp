/*
 * Checks the parser that turns text into a guid from both sides: three accepted spellings (bare
 * digits, hyphenated, hyphenated in braces) have to give the same value, and near misses have to
 * give a failed result. The identifier constants of the host rules then go through the same
 * parser.
 */
#include "edge/guid.h"

#include <gtest/gtest.h>

#include "edge/host_rules.h"

namespace qv {
namespace {

// The last eight bytes stand in text order, so the fourth group of the text, 92eb, is the first
// two bytes of the array and 47ee3fa96eab the other six.
const guid kController2{0xc979903e, 0xd4ca, 0x4228, {0x92, 0xeb, 0x47, 0xee, 0x3f, 0xa9, 0x6e, 0xab}};

TEST(NewGUID, ReadsTheThreeForms) {
  for (const char* text : {"c979903ed4ca422892eb47ee3fa96eab", "c979903e-d4ca-4228-92eb-47ee3fa96eab",
                           "{c979903e-d4ca-4228-92eb-47ee3fa96eab}", "{C979903E-D4CA-4228-92EB-47EE3FA96EAB}"}) {
    EXPECT_EQ(NewGUID(text), kController2) << text;
  }
  EXPECT_EQ(NewGUID(kController2IID), kController2);
  EXPECT_EQ(NewGUID(kIUnknownIID),
            (guid{0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}));
}

TEST(NewGUID, RefusesEverythingElse) {
  for (const char* text : {
           "",
           "c979903ed4ca422892eb47ee3fa96ea",                 // 31 digits
           "c979903ed4ca422892eb47ee3fa96eab0",               // 33
           "c979903ed4ca422892eb47ee3fa96eag",                // not hex
           "c979903e-d4ca-4228-92eb47ee-3fa96eab",            // hyphens misplaced
           "c979903e-d4ca-4228-92eb-47ee3fa96eab}",           // 37
           "(c979903e-d4ca-4228-92eb-47ee3fa96eab)",          // other brackets
           "{c979903ed4ca422892eb47ee3fa96eab}",              // braces need hyphens
           "{c979903e-d4ca-4228-92eb-47ee3fa96ea }",
           "c979903e-d4ca-4228-92eb-47ee3fa96e-b",
           "+979903e-d4ca-4228-92eb-47ee3fa96eab",
       }) {
    EXPECT_FALSE(NewGUID(text)) << text;
  }
}

TEST(NewGUID, EveryHandlerIdentifierParses) {
  // Proves form, not value: a wrong but valid hex digit in one of these would still parse. Of this
  // list, kController2IID is also compared by value, in the first test.
  for (auto text : {kEnvironmentCompletedIID, kControllerCompletedIID, kWebMessageReceivedIID, kPermissionRequestedIID,
                    kWebResourceRequestedIID, kAcceleratorKeyPressedIID, kNavigationCompletedIID,
                    kNavigationStartingIID, kNewWindowRequestedIID, kDownloadStartingIID, kController2IID,
                    kWebView4IID, kSettings3IID, kSettings4IID}) {
    EXPECT_TRUE(NewGUID(text)) << text;
  }
}

}  // namespace
}  // namespace qv
