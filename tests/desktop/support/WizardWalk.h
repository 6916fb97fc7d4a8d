// The wizard's pages walked with the keyboard, as a person does on a real X server: the
// control ids a person meets and the steps that several desktop tests share.
#pragma once

#include "desktop/support/ProgramRun.h"

#include <QString>
#include <string>

namespace vantrel_desktop {

// Control ids, by page.
enum : int {
    // the frame
    FRAME_EXIT = 1003,
    // Step 1
    OUTPUT_FILE = 1034,
    BROWSE_OUTPUT = 1032,
    // Step 2
    ACS_YES = 1065,
    ACS_NO = 1066,
    ACS_CERT = 1022,
    BROWSE_CERT = 1028,
    ACS_KEY = 1020,
    ACS_PASSWORD = 1023,
    ACS_NO_PASSWORD = 1092,
    KEY_FILE = 1021,
    KEY_PASSWORD = 1019,
    KEY_VERIFY = 1079,
    // Step 3
    COUNTRY = 1033,
    CITY = 1030,
    STATE = 1029,
    COMPANY = 1015,
    DIVISION = 1016,
    COMMON_NAME = 1017,
    PERSONAL_CLEAR_ALL = 1099,
    // Step 4
    IMEIS = 1018,
    EDIT_IMEIS = 1080,
    CAP_AVAILABLE = 1035,
    CAP_ADD = 1033,
    CAP_COUNTER = 1055,
    // Step 5
    VIEW_CSR = 1004,
    RESULT = 1061,
    // the IMEI editor
    EDITOR_OK = 1,
    IMEI_ENTRY = 1081,
    IMEI_IMPORT = 1086,
    IMEI_EXPORT = 1087,
    IMEI_ADDED = 1088,
};

inline constexpr const char* kImei = "490154203237518";
inline constexpr const char* kPassPhrase = "Desk-Phrase-42";

class WizardWalkTest : public ProgramTest {
protected:
    // Each returns false (after a failed check) when the walk cannot go on.

    // Step 1 from its start: the output file typed from the first key on, then Next.
    static bool OutputFileThenNext(const QString& name);
    // Step 2 from its start: "No" ACS Publisher ID and a new key with its password, then Next.
    static bool NewKeyThenNext(const QString& keyFile);
    // Step 3 from its start: a country by typing its name, then Tab into the next fields.
    static bool ChooseCountry(const std::string& country);
    // Step 4: the IMEI editor opened with Enter on "...", one IMEI typed and added with Enter,
    // OK pressed with Enter, the focus back on "..."; then every offered capability added with
    // Enter on Add.
    static bool OneImeiAndCapabilities();
    // Types `text` into the field that has the focus, after waiting for it.
    static bool TypeInto(int controlId, const QString& text);
    // Presses `keys` and waits for the focus on `controlId`.
    static bool KeysToFocus(const QString& keys, int controlId);
    // Answers the modal message box on top with `keys` once it is up.
    static bool AnswerMessage(const QString& keys);
    // Exit (or Close) with its mnemonic, Yes with Enter, then waits for the end.
    static bool ExitWithKeys();
    // Moves the pointer of the X server to a corner of the screen that no window of the program
    // covers. Keys then reach only the window with the X server's keyboard focus: none goes to
    // a window because the pointer happens to be over it.
    static bool PointerAwayFromTheProgram();
    // The clipboard's text := `text` (the program owns it, as after a copy in it).
    static void SetClipboard(const QString& text);
};

} // namespace vantrel_desktop
