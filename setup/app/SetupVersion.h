#pragma once
// The version this Setup installs: Kalvor's settings, the mode page's comparison and Zelvar's profiles all
// name it, and a certificate is imported only into a program whose installed version equals the profile's.
inline constexpr const char* kSetupVersionText = "1.00";
