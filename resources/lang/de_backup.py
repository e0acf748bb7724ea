"""German texts of whole-instrument backup and restore and of the port search."""

GERMAN = {
    # Main menu
    "MnBackup.Caption": "Gerät sichern...",
    "MnRestore.Caption": "Gerät wiederherstellen...",
    # Backup window
    "FormBackup.Caption": "Gerät sichern",
    "BtStart.Caption@FormBackup": "Sichern",
    "BtExit.Caption@FormBackup": "ENDE",
    "StrText.Strings[0]@FormBackup": "Tabelle %1 von %2",
    "StrText.Strings[1]@FormBackup": "Sicherung vollständig:",
    "StrText.Strings[2]@FormBackup": "Sicherung fehlgeschlagen:",
    # Restore window
    "FormRestore.Caption": "Gerät wiederherstellen",
    "BtStart.Caption@FormRestore": "Wiederherstellen",
    "BtExit.Caption@FormRestore": "ENDE",
    "cbOptions.Caption": "Auch die Optionen (nie die Seriennummer)",
    "StrText.Strings[0]@FormRestore": "Tabelle %1 von %2",
    "StrText.Strings[1]@FormRestore": "Die Tabellen des Messgeräts werden gelesen",
    "StrText.Strings[2]@FormRestore": "ändert sich",
    "StrText.Strings[3]@FormRestore": "unverändert",
    "StrText.Strings[4]@FormRestore": "nicht wiederhergestellt (Optionen nicht gewählt)",
    "StrText.Strings[5]@FormRestore": "Die Sicherung stammt von einem anderen Messgerät (%1); dieses ist %2. Fortfahren?",
    "StrText.Strings[6]@FormRestore": "Die Tabellen der Sicherung zum Messgerät senden?",
    "StrText.Strings[7]@FormRestore": "Wiederherstellung vollständig",
    "StrText.Strings[8]@FormRestore": "Wiederherstellung fehlgeschlagen:",
    "StrText.Strings[9]@FormRestore": "Wiederherstellung abgelehnt:",
    "BtBrowse.Caption": "...",
    "LabelProgress.Caption": None,
    # Port search
    "BtSearch.Caption": "Suchen",
    "StrSearch.Strings[0]": "COM %1 als Schnittstelle des Programms nehmen?",
}

SECTION_KEYS = {
    ("FormBackup", "Label1.Caption"): "Ordner",
    ("FormRestore", "Label1.Caption"): "Ordner",
}
