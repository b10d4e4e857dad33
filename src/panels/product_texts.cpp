/*
 * Holds the fixed wording for the product and its maker.
 */
#include "panels/product_texts.h"

// Ends in a space because the version is appended directly.
const char kProductTitle[] = "TARVIK Pocket Network Adaptor. Diagnostics Utility, Version ";
const char kProductVersion[] = "2.00";
const char kHeaderProductName[] = "Tarvik Pocket Ethernet Adaptor TVK4200";
// Repeats kProductVersion, so change both together.
const char kHeaderUtilityLine[] = "Diagnostics Utility Version 2.00";

const char kMakerCopyrightLine[] = "Copyright (C) 1993, 1994 Dunmorrow Systems Ltd.";
const char kMakerAddressLine[] = "Dunmorrow Systems Ltd, 14 Harbour Road, Kelso TD5 7HX, Scotland";
const char kMakerTelephoneLine[] = "Telephone +44 1573 220400    Fax +44 1573 220401";
