/*
 * Holds the words of the two help books as constant tables, a title and a text for each page, and
 * publishes each table with its page count. ShowHelpBook starts at the first entry and steps
 * through the table, so its order is the reading order. DrawHelpPage cuts a text at each newline
 * and draws the pieces 12 pixels apart without wrapping them, so line breaks, columns and page
 * length are all settled here by hand. Nothing is computed from the text: a figure in it has to be
 * changed together with the behaviour it describes.
 */
#include "app/help_text.h"

namespace {

// The first page lists the pages by number, and the numbers must match the positions in this
// table, because the foot of the box shows the position, as "2 of 6". A page added, removed or
// moved needs that list changed too. The assertion in help_pages.cpp keeps kHelpLineChars at 70 or
// less: 44 + 8 x 70 = 604, within the limit of 607. Text starts at y 72, so a 26th line stands at
// 72 + 12 x 25 = 372, while a 27th at 384 would run into the page count at 380.
constexpr HelpPage kUsingHelpPages[] = {
    {"Using help",
     "These pages tell how Tavrel is used:\n"
     "\n"
     "  1  Using help      this page\n"
     "  2  Main screen     the banks, the buttons, KEEP\n"
     "  3  Editor          the voice editor\n"
     "  4  Files           banks, single voices, the file selector\n"
     "  5  Menus           Midi, Options and Help\n"
     "  6  Keys and mouse  what the keyboard and the mouse do\n"
     "\n"
     "Next and Previous turn the pages; Close, Esc or a click outside\n"
     "the box closes them. Help > Parameters tells what each of the 36\n"
     "voice parameters does; Help > About Tavrel shows the version, the\n"
     "MIDI ports and the audio device in use."},
    {"Main screen",
     "Four banks of up to 16 voices stand side by side. A click on a\n"
     "bank's header makes it the current bank: Open, Save, Name and\n"
     "Import act on it.\n"
     "\n"
     "A click on a voice selects it and plays it on the instrument\n"
     "(voice memory 0, MIDI channel 1).\n"
     "\n"
     "DELETE   removes the selected voice, after a question\n"
     "NAME     renames the selected voice\n"
     "EDIT     opens the editor on the selected voice\n"
     "KEEP     sends the selected voice to memory 1 or 2: a keyboard\n"
     "         on MIDI channels 2 to 10 then plays KEEP 1's voice below\n"
     "         middle C and KEEP 2's from middle C up\n"
     "\n"
     "The keyboard picture at the bottom shows the split."},
    {"Editor",
     "The editor shows the voice in three groups: MODULATOR, CARRIER and\n"
     "GLOBAL. Each click on an arrow steps a parameter up or down; each\n"
     "click on a switch turns it on or off. After every step the voice is\n"
     "played again, and the graphs show the waveform, the key scaling and\n"
     "the envelopes.\n"
     "\n"
     "Name:    types a new name for the voice\n"
     "Play     plays the voice again\n"
     "Done     keeps the changes in the selected slot\n"
     "Cancel   leaves the slot as it was\n"
     "\n"
     "Help > Parameters tells what each parameter does."},
    {"Files",
     "Banks are *.480 files, single voices *.SYX files.\n"
     "\n"
     "File > Open     loads a bank into the current bank\n"
     "File > Name     names the current bank\n"
     "File > Save     writes the current bank\n"
     "File > Erase    deletes a file, after a question\n"
     "File > Import   adds voices from a file or from the synthesizer\n"
     "File > Export   writes the voice last played as a .SYX file\n"
     "File > Shell    runs a shell; the window comes back after it\n"
     "\n"
     "The file selector lists the current directory by its mask; a\n"
     "click on [..] or on another entry in brackets changes directory.\n"
     "With Options > Keep backup on, Save and Export first keep the file\n"
     "they replace as NAME.bak (keys.480 as keys.480.bak).\n"
     "\n"
     "[examples], the last entry of the directory list, goes to the\n"
     "example banks installed with the program (share/tavrel/banks)."},
    {"Menus",
     "Midi > Ports...        lists the MIDI ports; a click uses one\n"
     "Midi > Resend keeps    sends the KEEP voices again\n"
     "Midi > All notes off   silences every note on all 16 channels\n"
     "\n"
     "Options > Recorder...  records a phrase to play after auditions\n"
     "Options > Keep backup  keeps NAME.bak on Save and Export\n"
     "Options > Midi thru    forwards MIDI in to MIDI out, or not\n"
     "Options > Startup dir  starts the next run in this directory\n"
     "Options > Save options keeps the options for the next run\n"
     "\n"
     "A switch that is on shows a check mark before its name. The\n"
     "options are kept in ~/.config/tavrel/options."},
    {"Keys and mouse",
     "Everything is done with the mouse. A menu is pressed on its title,\n"
     "dragged and released on an item. Buttons act when they are\n"
     "pressed.\n"
     "\n"
     "On the main screen:\n"
     "  F3          File > Open\n"
     "  F2          File > Save\n"
     "  Del         File > Erase\n"
     "  Ctrl+Z      UNDO\n"
     "  Ctrl+Y      does again what UNDO took back (also Ctrl+Shift+Z)\n"
     "\n"
     "Typing a name:\n"
     "  Enter       ends it\n"
     "  Esc         empties it\n"
     "  Backspace   removes the last character\n"
     "\n"
     "F12 makes the built-in instrument send a bulk dump of its five\n"
     "voice memories. Esc closes these pages."},
};

// Each operator has 9 parameters on its first page and 6 on its envelope page; with GLOBAL's 6
// that is 15 + 15 + 6 = 36, the number the other book's first page names. The envelope rows stand
// twice in the same words, so a changed formula goes into both. The examples follow from the
// formulas: AR 0 is 1 ms x 2^12.6, about 6.21 s; DELAY 127 is 127 x 20 ms = 2.54 s; feedback
// doubles from pi/16 at 1 to 4 pi at 7. The "1 of 2" in a title is typed, apart from the counted
// page number.
constexpr HelpPage kParameterPages[] = {
    {"MODULATOR (1 of 2)",
     "The modulator is not heard itself: it bends the carrier's phase.\n"
     "\n"
     "FREQ      its ratio to the note's pitch: 0 is 1/2, 1 to 15 are\n"
     "          1 to 15 times the note's frequency\n"
     "COARSE    on: the ratio times 4, two octaves up\n"
     "DETUNE    +2 cents per step, 0 none, 15 = +30 cents\n"
     "FORM      its waveform: 0 sine, 1 sine cubed, 2 positive half of\n"
     "          the sine, 3 positive half of the sine cubed\n"
     "AMPMOD    on: the tremolo dips its level (the brightness)\n"
     "LEVEL     the modulation depth, the brightness: 0.75 dB per step,\n"
     "          99 full, 00 silent\n"
     "LO, HI    key scaling of the level below and above middle C, as\n"
     "          the key scaling graph draws it; LO 8, HI 0 is flat\n"
     "RATE      key scaling of the envelope: above middle C every\n"
     "          segment runs 2^(RATE x (note - 60) / 24) times faster"},
    {"MODULATOR (2 of 2)",
     "The envelope, as the envelope graph draws it; a larger rate is\n"
     "faster in every segment.\n"
     "\n"
     "AR        attack rate: 1 ms x 2^((63 - AR) / 5) from silence to\n"
     "          full level (63: 1 ms, 0: 6.21 s)\n"
     "D1L       the level the first decay falls to: 3 dB per step,\n"
     "          0 full level, 15 is -45 dB\n"
     "D1R       first decay rate: 8 ms x 2^((63 - D1R) / 4) for 96 dB\n"
     "D2R       second decay rate while the note is held, as D1R\n"
     "RR        release rate after the note off:\n"
     "          10 ms x 2^((15 - RR) / 1.5) for 96 dB\n"
     "SRR       the release rate instead of RR while SUSTAIN is on"},
    {"CARRIER (1 of 2)",
     "The carrier is what is heard; its phase is bent by the modulator.\n"
     "\n"
     "FREQ      its ratio to the note's pitch: 0 is 1/2, 1 to 15 are\n"
     "          1 to 15 times the note's frequency\n"
     "COARSE    on: the ratio times 4, two octaves up\n"
     "DETUNE    +2 cents per step, 0 none, 15 = +30 cents; against the\n"
     "          modulator it makes the sound beat\n"
     "FORM      its waveform: 0 sine, 1 sine cubed, 2 positive half of\n"
     "          the sine, 3 positive half of the sine cubed\n"
     "AMPMOD    on: the tremolo dips its level (the loudness)\n"
     "LEVEL     its loudness: 0.75 dB per step, 99 full, 00 silent\n"
     "LO, HI    key scaling of the level below and above middle C, as\n"
     "          the key scaling graph draws it; LO 8, HI 0 is flat\n"
     "RATE      key scaling of the envelope: above middle C every\n"
     "          segment runs 2^(RATE x (note - 60) / 24) times faster"},
    {"CARRIER (2 of 2)",
     "The envelope, as the envelope graph draws it; a larger rate is\n"
     "faster in every segment. The note ends when the carrier's\n"
     "envelope has fallen 96 dB.\n"
     "\n"
     "AR        attack rate: 1 ms x 2^((63 - AR) / 5) from silence to\n"
     "          full level (63: 1 ms, 0: 6.21 s)\n"
     "D1L       the level the first decay falls to: 3 dB per step,\n"
     "          0 full level, 15 is -45 dB\n"
     "D1R       first decay rate: 8 ms x 2^((63 - D1R) / 4) for 96 dB\n"
     "D2R       second decay rate while the note is held, as D1R\n"
     "RR        release rate after the note off:\n"
     "          10 ms x 2^((15 - RR) / 1.5) for 96 dB\n"
     "SRR       the release rate instead of RR while SUSTAIN is on"},
    {"GLOBAL",
     "These act on the whole voice.\n"
     "\n"
     "DELAY          the vibrato starts 20 ms x DELAY after the note\n"
     "               (0 to 2.54 s), then fades in over 250 ms\n"
     "LEVEL          the voice's level: 3 dB per step, 7 is 0 dB,\n"
     "               0 is -21 dB\n"
     "VIBRATO        on: both operators' pitch swings +-15 cents at\n"
     "               5.5 Hz, after DELAY\n"
     "TREMOLO LEVEL  the depth of the 4 Hz tremolo on the operators\n"
     "               whose AMPMOD is on: 0 1.5 dB, 1 3 dB, 2 6 dB,\n"
     "               3 12 dB\n"
     "SUSTAIN        on: the release runs at SRR instead of RR (the\n"
     "               dotted line of the envelope graph)\n"
     "FEEDBACK       feeds the modulator back into its own phase: 0\n"
     "               none, 1 pi/16 up to 7 4 pi; up to 4 it turns the\n"
     "               sine towards a sawtooth, from 5 on towards noise"},
};

}  // namespace

// The count is taken from the array's size, here 6, so a page added to the table is counted
// without another edit. This works only on the array itself; a pointer to its first page would
// give a wrong quotient. ShowHelpBook draws page 0 without looking at the count, so a book needs
// at least one page. A const at namespace scope is local to its file unless declared extern
// before, so the header must stay included above for other files to reach the books.
const HelpBook kUsingHelpBook = {kUsingHelpPages, sizeof kUsingHelpPages / sizeof *kUsingHelpPages};
// Five pages, indexed 0 to 4. Next does nothing on index 4, since 4 + 1 is not below the count,
// and Previous does nothing on 0.
const HelpBook kParametersBook = {kParameterPages,
                                  sizeof kParameterPages / sizeof *kParameterPages};
