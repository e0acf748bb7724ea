"""German texts of the firmware upload window and the memory map listing.

Trailing blanks come from the English text (the script keeps them), so none here."""

_INFO = [
    "Mit dem Fenster Programm laden können Sie eine",
    "neue Firmware in das QMR Vantor laden.",
    "",
    "Bitte stellen Sie sicher, dass Sie die neueste Version",
    "der Firmware-Dateien ZEDUDUZE.H20",
    "und ZEDUDUZE.BIN besitzen.",
    "",
    "Der Ort der Dateien wird im Dialog",
    "Konfiguration festgelegt. Ist der Eintrag leer,",
    "ist es das Unterverzeichnis \"DEFAULT\"",
    "",
    "Mit der Taste Bootstrap können Sie auch dann laden,",
    "wenn die Software im Vantor zerstört ist.",
    "Drücken Sie die äußeren Tasten, bis die LED blinkt,",
    "dann Bootstrap.",
]

_CHECK = [
    "%1, Zeile %2: %3",
    "der Datensatz beginnt nicht mit \":\"",
    "\"%1\" in Spalte %2 ist keine Hexadezimalziffer",
    "der Datensatz ist zu kurz",
    "die Länge des Datensatzes passt nicht zu seiner Byteanzahl %1",
    "Prüfsumme %1, die Bytes des Datensatzes ergeben %2",
    "Datensatztyp %1 ist weder Daten (00) noch Ende (01) noch Adresse (02 bis 05)",
    "die Daten von %1 bis %2 liegen jenseits der 64 KiB des Geräts",
    "nach dem Endedatensatz folgt ein Datensatz",
    "die letzte Zeile ist nicht der Endedatensatz :00000001FF",
    "der Endedatensatz enthält Daten",
    "%1: die Datei ist größer als %2 Byte",
    "%1: die Datei ist leer",
    "%1: die Datei enthält %2 Byte, mehr als die %3 des Geräts",
    "Eine andere Übertragung läuft: laden Sie, wenn sie beendet ist",
    "%1 von %2 Datensätzen gesendet, noch %3 s",
    "Laden abgebrochen: das Gerät wartet in seinem Bootloader; erneut laden mit \"Bootstrap\"",
    "%1: keine Zeile beginnt mit \"  Symbol table \"",
    "Zeile %1: die Adresse \"%2\" ist nicht hexadezimal; die Zeile wird übergangen",
    "%1 Zeilen nach der Symboltabelle sind zu kurz für ein Symbol",
    "... und %1 weitere",
    "%1: %2",
    "ein Datensatz vom Typ %1 enthält %2 Byte statt %3",
    "die Basisadresse %2 (Typ %1) legt die Daten jenseits der 64 KiB des Geräts",
    "Verbindung verloren nach %1 von %2 Datensätzen: das Gerät wartet in seinem Bootloader; erneut laden mit \"Bootstrap\"",
]

GERMAN = {
    "BtExit.Hint@FormloadProg": "Fenster schließen",
    "BtAuto.Caption@FormloadProg": "Laden",
    "BtAuto.Hint@FormloadProg": "Programm in das Gerät laden",
    "BtSend.Caption@FormloadProg": "Bootstrap",
    "BtSend.Hint@FormloadProg": "Bootstrap für das Gerät",
    "ImageInfo.Hint@FormloadProg": "Info",
    "FormListe.Caption": None,  # the window's German name is its caption in every language
    "Label4.Caption@FormListe": "Mapdatei",
    "BtExit.Hint@FormListe": "Fenster schließen",
    "BtLaden.Hint@FormListe": "Aktualisieren",
}
GERMAN.update({f"StrInfo.Strings[{n}]@FormloadProg": text for n, text in enumerate(_INFO) if text})
for section in ("FormloadProg", "FormListe"):
    GERMAN.update({f"StrCheck.Strings[{n}]@{section}": text for n, text in enumerate(_CHECK)})

# The upload window's copy of the shared list reads " and %1 more" (no leading dots).
SECTION_KEYS = {("FormloadProg", "StrCheck.Strings[20]"): " und %1 weitere"}
