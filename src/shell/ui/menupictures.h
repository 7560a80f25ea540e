#pragma once

#include <QIcon>

// The program's own 20 x 20 pictures of menu items and page toolbars, drawn in code.
namespace MenuPicture {
enum Index : int {
    Hide = 0,       // a window with an arrow
    Import = 1,     // clipboard, arrow in
    Export = 2,     // clipboard, arrow out
    Exit = 3,       // red cross
    Calendar = 4,   // calendar page
    Contact = 5,    // contact card
    Keys = 6,
    Note = 7,       // note with a pencil
    Today = 9,      // calendar with a clock
    Tools = 10,
    Check = 11,     // check mark: the language in use
    Help = 12,      // question mark
    Home = 13,      // house
    About = 15,     // information sign
    New = 16,       // new page
    Edit = 18,      // page with a pencil
    Delete = 19,    // page with a red cross
    Emblem = 20,    // the product's emblem
    Languages = 21, // letters of several scripts
    Restore = 22,   // disk, red arrow leaving to the left
    Backup = 23,    // disk, red arrow entering from the left
    UserName = 25,  // a person
    AccountId = 26, // a card with a number
    Find = 27,      // magnifier
    Tip = 28,       // speech bubble
    Journex = 29,   // book
    Cut = 30,       // scissors
    Copy = 31,      // two pages
    Paste = 32,     // clipboard with a page
    // Page toolbars only.
    Print = 40,
    Completed = 41,
    Sticker = 42,
    TimeGrid = 43,
    Dialer = 44,
    FindNext = 45,
};
}

// The picture of an index; an unknown index gives an empty 20 x 20 picture.
QIcon menuPicture(int index);
