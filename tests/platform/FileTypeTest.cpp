// Making a file type known to the desktop where its folder cannot be made: the reason is German.
#include "platform/FileType.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(FileTypeTest, AFolderThatCannotBeMadeIsNamedWithTheGermanSystemText)
{
    const std::string folder = testing::TempDir() + "filetype-" + std::to_string(::getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // A file where the data folder should be: no user, not even the administrator, makes a folder in it.
    const std::string data = folder + "/share";
    std::ofstream(data) << "";
    FileTypeRegistration type;
    type.mimeType = "application/x-kalvor-test";
    type.description = "Test";
    type.pattern = "*.kvt";
    type.packageName = "kalvor-test";
    type.desktopId = "kalvor-test";
    std::string error;
    EXPECT_FALSE(RegisterFileType(type, data, error));
    EXPECT_EQ(error, "Der Ordner \"" + data + "/mime/packages\" kann nicht angelegt werden: Ein Teil des Pfades ist "
                     "kein Ordner.");
    std::filesystem::remove_all(folder);
}

} // namespace
