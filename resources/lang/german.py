#!/usr/bin/env python3
"""Makes the German language file from the English one that the program collected.

The English file is the program's own collect-mode output; this table gives the German
text for every key. Keys missing here stay English (the script lists them), so a new
window never silently loses a text. Trailing blanks of a text are kept: some messages are
joined with other text and rely on them.
"""
import sys

GERMAN = {
    # Main window
    "FormMain.Caption": None,  # set by the program itself
    "BtExit.Caption": "ENDE", "BtExit.Hint": "Programm beenden",
    "BtData.Caption": "Mess-¶Daten", "BtData.Hint": "Fenster Messdaten öffnen",
    "btDataView.Caption": "Online-¶Anzeige", "btDataView.Hint": "Fenster Online-Daten öffnen",
    "BtFueltable.Caption": "Brennstoff-¶tabelle", "BtFueltable.Hint": "Fenster Brennstofftabelle öffnen",
    "BtviewTable.Caption": "Anzeige-¶tabellen", "BtviewTable.Hint": "Fenster Anzeigetabellen öffnen",
    "btPrinttable.Caption": "Drucker-¶tabellen", "btPrinttable.Hint": "Fenster Druckertabellen öffnen",
    "BtOnlineData.Caption": "Online-¶Datensatz", "BtOnlineData.Hint": "Fenster Online-Datensatz öffnen",
    "BtAuto.Caption": "Initiali-¶sieren", "BtAuto.Hint": "Initialisierung in einem Schritt starten",
    "BtOptions.Caption": "Optionen", "BtOptions.Hint": "Fenster Optionen öffnen",
    "File1.Caption": "Datei", "AusDateiladen1.Caption": "Aus Datei laden",
    "InDateispeichern1.Caption": "In Datei speichern", "Beenden1.Caption": "Beenden",
    "Functions1.Caption": "Funktionen", "OnlineView1.Caption": "Online-Anzeige",
    "MeasuredData1.Caption": "Messdaten", "MnFuel.Caption": "Brennstofftabelle",
    "Mnview.Caption": "Anzeigetabellen", "MnPrint.Caption": "Drucktabellen",
    "AnalogOutputs1.Caption": "Analogausgänge", "Adjustments1.Caption": "Einstellungen",
    "MnScreen.Caption": "Bildschirmkopie", "MnProgram.Caption": "Programm laden",
    "Windows1.Caption": "Fenster", "Anordnen1.Caption": "Anordnen",
    "Configurations1.Caption": "Konfiguration", "MnComport.Caption": "Schnittstelle",
    "Files1.Caption": "Dateien", "MnBreakNoanswer.Caption": "Abbruch bei fehlender Antwort",
    "Cleanregistrysettings1.Caption": "Fenstereinstellungen zurücksetzen",
    "Help1.Caption": "?", "Proginfo1.Caption": "Programminfo",
    "VisitQMRWeb1.Caption": "QMR im Web besuchen", "Special1.Caption": "Spezial",
    "Usedmemory1.Caption": "Speicherbelegung", "MnTerminal.Caption": "Terminal",
    "Kommunikation1.Caption": "Kommunikationsdiagnose",
    "Autoadjust1.Caption": "Initialisieren in einem Schritt", "options1.Caption": "Optionen",
    "Language1.Caption": "&Sprache",
    "StrError.Strings[0]": "Fehler in den Daten!",
    "StrError.Strings[1]": "Schnittstelle COM",
    "StrError.Strings[2]": " nicht verfügbar",
    "StrError.Strings[3]": "Fehler beim Öffnen der Schnittstelle COM",
    "StrError.Strings[4]": "Fehler beim Initialisieren der Schnittstelle COM",
    "StrError.Strings[5]": "Schnittstelle COM =",
    "StrError.Strings[6]": "Nur 1..8 verfügbar!",
    "StrError.Strings[7]": "Keine Hex-Datei",
    "StrError.Strings[8]": "Hex-Datei nicht gefunden",
    "StrError.Strings[9]": "Lesefehler in Datei",
    "StrError.Strings[10]": "Schreibfehler in Datei",
    "StrError.Strings[11]": "Fehler beim Lesen der Standardtabelle",
    "StrError.Strings[12]": "Datei",
    "StrError.Strings[13]": " nicht gefunden",
    "StrError.Strings[14]": " - Übertragung abgebrochen",
    "StrError.Strings[15]": "Es wurde keine Datei gewählt, oder die Datei kann nicht geöffnet werden",
    "StrError.Strings[16]": "Schreibfehler",
    "StrError.Strings[17]": "Lesefehler",
    "StrError.Strings[18]": "Keine Antwort vom Messgerät",
    "StrError.Strings[19]": "Bin-Datei nicht gefunden !",
    "StrError.Strings[20]": "Fehler 1 (Zeitüberschreitung beim Startbefehl)",
    "StrError.Strings[21]": "Fehler 1 (Startbefehl)",
    "StrError.Strings[22]": "Fehler 2 (Umschaltung der Baudrate)",
    "StrError.Strings[23]": "Fehler 3 (Bootloader initialisieren)",
    "StrError.Strings[24]": "Bootloader initialisiert : OK",
    "StrError.Strings[25]": "Fehler 3b (Speicher nicht gelöscht)",
    "StrError.Strings[26]": "Speicher gelöscht, Übertragung läuft ...",
    "StrError.Strings[27]": "Fehler 4 (Prüfsumme Teil 1 verschieden)",
    "StrError.Strings[28]": "Fehler 5 (Prüfsumme Teil 2 verschieden)",
    "StrError.Strings[29]": "Fertig, Taste \"F\" am Messgerät drücken",
    "StrError.Strings[30]": "verbunden mit",
    "StrError.Strings[31]": "Messgerät gefunden an Com",
    "StrError.Strings[32]": "Kein Messgerät gefunden",
    "StrMessage.Strings[0]": "Zeitüberschreitung",
    "StrMessage.Strings[1]": "Die Standarddatei kann nicht geändert werden! Datei zuerst unter anderem Namen speichern!",
    "StrMessage.Strings[2]": "Der Speicher im QMR Vantor ist leer",
    "StrMessage.Strings[3]": "nur 16 Positionen erlaubt",
    "StrMessage.Strings[4]": "Wert hier nicht zulässig! Das würde zu einem leeren Feld zwischen den Werten führen! Nur das Tauschen von Werten ist erlaubt!",
    "StrMessage.Strings[5]": "Kein Formular gewählt",
    "StrMessage.Strings[6]": "Aktiv",
    "StrMessage.Strings[7]": "Nicht aktiv",
    "StrMessage.Strings[8]": "Zeilen geladen",
    "StrMessage.Strings[9]": "Zeilen gesendet",
    "StrQuest.Strings[0]": "existiert ! Überschreiben ?",
    "StrQuest.Strings[1]": "Vantor NT wirklich initialisieren?",
    "StrQuest.Strings[2]": "Wollen Sie die Fenstereinstellungen wirklich zurücksetzen?",
    "StrQuest.Strings[3]": "Datenspeicher im QMR Vantor löschen ?",
    "StrQuest.Strings[4]": "Eine oder mehrere Dateien sind vorhanden",
    "StrQuest.Strings[5]": "Überschreiben ?",
    "StrTable.Strings[0]": "Kontinuierliche Messung",
    "StrTable.Strings[1]": "Strömung",
    "StrTable.Strings[2]": "Datensätze",
    "StrTable.Strings[3]": "Online",
    "StrTable.Strings[4]": "Bitte warten...",
    "StrTable.Strings[5]": "Keine Daten",
    "StrTable.Strings[6]": "Brennstofftext",
    "StrTable.Strings[7]": "Kopf- / Fußzeilen",
    "StrTable.Strings[8]": "Zeile",
    "StrTable.Strings[9]": "Programm laden :",
    "StrWeb.Strings[0]": "Es konnte kein Webbrowser gestartet werden. Die Adresse:",
    "StrAuto.Strings[0]": "Initialisieren in einem Schritt:",
    "StrAuto.Strings[1]": "gesendet",
    "StrAuto.Strings[2]": "fehlgeschlagen",
    "StrAuto.Strings[3]": "abgebrochen",
    "StrAuto.Strings[4]": "nicht erreicht",
    # Port selection
    "FormComport.Caption": "Schnittstelle wählen", "BtTestComport.Caption": "Com-Test",
    "BtOk.Caption": "OK", "BtCancel.Caption": "Abbrechen",
    # Diagnostic, banner, editor
    "Glb.Caption": "Kommunikationsdiagnose",
    "RxLabel1.Caption": "Automatik",
    "Formlang.Caption": "Sprachverwaltung", "Datei1.Caption": "Datei", "ffnen1.Caption": "Öffnen",
    "Speichernals1.Caption": "Speichern", "Speichernals2.Caption": "Speichern als", "Ende1.Caption": "Ende",
    "Text1.Caption": "Text", "MnUpdate.Caption": "Updaten", "Liste1.Caption": "Liste",
    "Eintraglschen1.Caption": "Eintrag löschen",
    # Paths dialog, info window, terminal
    "formFiledialog.Caption": "Dateien",
    "FormInfolist.Caption": "VantorTools Info",
    "FormTerminal.Caption": "Terminal", "BtSenden.Caption": "Senden", "ButtonSERVICE.Caption": "HFAYNUZ795",
    # Adjustments
    "Formadjust.Caption": "Einstellungen", "LabelTime.Caption": "-",
    "BtRefresh.Caption": "Aktualisieren", "BtSend.Caption": None, "BtExit.Caption@Formadjust": "ENDE",
    "BtRefresh.Hint@Formadjust": "Einstellungen vom Vantor neu laden",
    "BtSend.Caption@Formadjust": "Jetzt setzen", "BtSend.Hint@Formadjust": "Einstellungen zum Vantor senden",
    "BtLoadDefaults.Caption": "Standard", "BtLoadDefaults.Hint": "Standardeinstellungen setzen",
    "BtExit.Hint@Formadjust": "Fenster Einstellungen schließen",
    "cbStandby.Caption": "Standby", "cbKeyBeep.Caption": "Tastenton", "cbPumpAuto.Caption": "Pumpe automatisch",
    "cbBrennwert.Caption": "Brennwertkessel", "ImageInfo.Hint": "Info",
    "cbBacklight.Item[0]": "0 %", "cbBacklight.Item[1]": "25 %", "cbBacklight.Item[2]": "50 %",
    "cbBacklight.Item[3]": "75 %", "cbBacklight.Item[4]": "100 %", "cbBacklight.Item[5]": "Auto",
    "cbmg.Item[0]": "mg / Nm3", "cbmg.Item[1]": "mg / MJ", "cbmg.Item[2]": "mg / KWh",
    "cbPdamping.Item[0]": "Schnell", "cbPdamping.Item[1]": "Mittel", "cbPdamping.Item[2]": "Langsam",
    "cbLanguage.Item[0]": "Deutsch", "cbLanguage.Item[1]": "Englisch",
    "StrInfo.Strings[0]@Formadjust": "Im Fenster Einstellungen",
    "StrInfo.Strings[1]@Formadjust": "können Sie die Einstellungen des",
    "StrInfo.Strings[2]@Formadjust": "QMR Vantor ansehen und ändern.",
    "StrInfo.Strings[3]@Formadjust": "Die Änderung im Einstellmenü",
    "StrInfo.Strings[4]@Formadjust": "des Vantor ist gleichwertig.",
    "StrInfo.Strings[5]@Formadjust": "Beim Setzen wird jedes Mal die Uhr des",
    "StrInfo.Strings[6]@Formadjust": "Messgeräts mit der PC-Uhr abgeglichen.",
    # Options
    "FormOption.Caption": "Optionen",
    "BtRefresh.Hint@FormOption": "Tabelle vom Vantor neu laden",
    "BtSend.Caption@FormOption": "Vantor", "BtSend.Hint@FormOption": "Tabelle zum Vantor senden",
    "BtExit.Caption@FormOption": "ENDE", "BtExit.Hint@FormOption": "Fenster Optionen schließen",
    "cbCOHoch.Caption": "CO-2%", "cbSo2.Caption": "SO2", "cbNO2.Caption": "NO2", "cbHC.Caption": "HC",
    "cbH2s.Caption": "H2S", "cbBCInterf.Caption": "BC-Schnittst.", "cbAout.Caption": "Analog Ausg.",
    "EditTyp.Item[0]": "S Standard", "EditTyp.Item[1]": "D Trockner",
}

# Labels are numbered per window: look them up with the section.
SECTION_KEYS = {
    ("FormComport", "Label1.Caption"): "Schnittstelle",
    ("FormMain", "Label1.Caption"): None,  # the web address
    ("FormMain", "LabelRs232.Caption"): None,
    ("formFiledialog", "Label1.Caption"): "Hex-Datei zum Laden",
    ("formFiledialog", "Label2.Caption"): "Messdaten",
    ("Formadjust", "Label1.Caption"): "Beleuchtung",
    ("Formadjust", "Label2.Caption"): "mg*-Einheit",
    ("Formadjust", "Label3.Caption"): "NOx-Faktor",
    ("Formadjust", "Label4.Caption"): "P-Dämpfung",
    ("Formadjust", "Label5.Caption"): "Sprache",
    ("FormOption", "Label1.Caption"): "Seriennr.",
    ("FormOption", "Label2.Caption"): "Start",
    ("FormOption", "Label3.Caption"): "s",
}


def load_parts():
    """Each area of the program keeps its texts in a de_<area>.py beside this file, with a
    GERMAN dictionary (keys as above, "key@Section" for per-window keys) and optionally
    SECTION_KEYS; they are merged in here so that areas never edit the same lines."""
    import glob
    import importlib.util
    import os
    # A key without "@Section" holds for every window that has it: when two files give it
    # different texts, one window would show the other's. They must name their window.
    origin = {key: "german.py" for key in GERMAN}
    clashes = []
    for path in sorted(glob.glob(os.path.join(os.path.dirname(os.path.abspath(__file__)), "de_*.py"))):
        spec = importlib.util.spec_from_file_location(os.path.basename(path)[:-3], path)
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
        name = os.path.basename(path)
        for key, value in getattr(module, "GERMAN", {}).items():
            if "@" not in key and key in GERMAN and GERMAN[key] != value:
                clashes.append(f"{key}: {origin[key]} {GERMAN[key]!r}, {name} {value!r}")
            origin[key] = name
        GERMAN.update(getattr(module, "GERMAN", {}))
        SECTION_KEYS.update(getattr(module, "SECTION_KEYS", {}))
    if clashes:
        sys.exit("texts without a window given twice (write key@Section):\n  " + "\n  ".join(clashes))


def german(section, key):
    for candidate in ((section, key),):
        if candidate in SECTION_KEYS:
            return SECTION_KEYS[candidate], True
    if f"{key}@{section}" in GERMAN:
        return GERMAN[f"{key}@{section}"], True
    if key in GERMAN:
        return GERMAN[key], True
    return None, False


def main(english_path, german_path):
    load_parts()
    lines = open(english_path, "rb").read().decode("cp1252").split("\r\n")
    out, missing, section = ["GERMAN"], [], None
    for line in lines[1:]:
        if not line:
            continue
        if line.startswith("["):
            section = line[1:-1]
            out.append(line)
            continue
        key, _, text = line.partition("=")
        value, known = german(section, key)
        if not known:
            missing.append(f"{section}: {key}")
        if value is None:
            out.append(line)  # kept as it is
            continue
        blanks = len(text) - len(text.rstrip(" "))
        out.append(f"{key}={value}{' ' * blanks}")
    open(german_path, "wb").write(("\r\n".join(out) + "\r\n").encode("cp1252"))
    for m in missing:
        print("not translated:", m, file=sys.stderr)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
