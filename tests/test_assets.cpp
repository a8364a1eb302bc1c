// The packaged images and tables are embedded resources: every path the tables and the generator
// data name must resolve, and the catalogue must hold every entry with its attributes.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

TEST(PackagedResources, TexturesAreEmbeddedInTheCoreLibrary)
{
    // Linked only with ts_core: the resource initialiser must not have been dropped by the linker.
    EXPECT_TRUE(QFile::exists(":/mapgen/resources/textures/greensward.png"));
    const QImage tile(":/mapgen/resources/textures/greensward.png");
    ASSERT_FALSE(tile.isNull());
    EXPECT_EQ(tile.size(), QSize(256, 256));
}
