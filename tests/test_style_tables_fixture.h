#pragma once
// The style tables' fixture: every table emptied before and after each test, and a properties
// text read as a table file would be.
#include <gtest/gtest.h>

#include <QString>

#include "compat/Properties.h"
#include "model/LineSetting.h"
#include "model/MapItemSetting.h"
#include "model/TextSetting.h"
#include "model/TextureSetting.h"

namespace {

using compat::Properties;
using namespace mapgen::model;

Properties props(const QString& text)
{
    return Properties::fromText(text);
}

class StyleTables : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
    static void resetAll()
    {
        TextureSetting::resetForTests();
        TextSetting::resetForTests();
        LineSetting::resetForTests();
        MapItemSetting::resetForTests();
    }
};

} // namespace
