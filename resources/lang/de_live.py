"""German texts of the live views: the online display and the instrument screen."""

GERMAN = {
    "StrMessage.Strings[10]": "Verbindung unterbrochen",
    # Online display
    "FormOnlineview.Caption": "Online-Messdaten",
    "LabelStatus.Caption@FormOnlineview": "Keine Daten",
    "BtExit.Hint@FormOnlineview": "Fenster Online-Messdaten schließen",
    "BtRecord.Caption": "AUFN.",
    "BtRecord.Hint": "Werte in eine CSV-Datei aufzeichnen",
    "BtTrend.Caption": "TREND",
    "BtTrend.Hint": "Verlauf der gewählten Werte zeigen (Wert anklicken, um ihn zu wählen)",
    # Instrument screen
    "FormScreenview.Caption": "Gerätebildschirm",
    "RxSpeedButton1.Caption@FormScreenview": "ENDE",
    "RxSpeedButton1.Hint@FormScreenview": "Fenster Gerätebildschirm schließen",
    "BtGet.Caption": "HOLEN",
    "BtGet.Hint": "Bildschirminhalt vom Vantor holen",
    "BtCopy.Caption": "KOPIE",
    "BtCopy.Hint": "In die Zwischenablage kopieren",
    "BtSave.Caption": "SPEICHERN",
    "BtSave.Hint": "Bild als PNG-Datei speichern",
    "cbfast.Caption": "Schnell",
    "cbfast.Hint": "Schnelle Datenübertragung 56 kBaud",
}

SECTION_KEYS = {
    ("FormScreenview", "BtAuto.Caption"): "AUTO",
    ("FormScreenview", "BtAuto.Hint"): "Bild automatisch auffrischen",
}
