// What each entry of the two attribute tables is drawn for. Every piece of
// the screen names its colour by one of these roles; the tables in
// attributes.cpp give each role its colour and its black-and-white look.
#pragma once

#include "console/console.h"

const ColourIndex kPanelBodyColour = 1;          // panel and dialog text, the panel frame
const ColourIndex kTitleColour = 2;              // a panel's title bar and its title
const ColourIndex kHeaderColour = 5;             // the header box and its lines
const ColourIndex kValueColour = 7;              // panel values, entry text, step marks
const ColourIndex kEntryTopLeftColour = 7;       // the lit top and left edges of an entry box
const ColourIndex kItemPlainColour = 8;          // a menu item not selected
const ColourIndex kItemSelectedColour = 9;       // the selected menu item
const ColourIndex kBackdropColour = 12;          // title screen, backdrop and key help line
const ColourIndex kButtonShadowColour = 14;      // the shade under the OK button
const ColourIndex kCaptionColour = 16;           // panel captions and step names
const ColourIndex kExitScreenColour = 17;        // the screen the program leaves behind
const ColourIndex kPrefilledColour = 17;         // entry text offered before the first key
const ColourIndex kButtonFaceColour = 18;        // the OK button
const ColourIndex kMessageColour = 18;           // the message box
const ColourIndex kOkMarkColour = 19;            // the OK mark of a message box
const ColourIndex kEntryBottomRightColour = 28;  // the shaded edges of an entry box
const ColourIndex kBlinkingColour = 31;          // the dots of "Please wait"
