// The product's fixed texts and the maker's contact lines.
#pragma once

// The title line is formed from these two by "%s%s" (64 characters).
extern const char kProductTitle[];
extern const char kProductVersion[];
extern const char kHeaderProductName[];
extern const char kHeaderUtilityLine[];

// The maker's lines: settings of the build, at most 63 characters each so
// they fit inside the panel frame from column 10.
extern const char kMakerCopyrightLine[];
extern const char kMakerAddressLine[];
extern const char kMakerTelephoneLine[];
