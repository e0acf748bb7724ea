"""German texts of the online data set and analog outputs windows."""

GERMAN = {
    # Online data set
    "FormOnline.Caption": "Online-Datensatz",
    "BtExit.Caption@FormOnline": "ENDE", "BtExit.Hint@FormOnline": "Fenster Online-Datensatz schließen",
    "BtRefresh.Hint@FormOnline": "Online-Anordnung vom Vantor neu laden",
    "BtStandard.Caption": "Standard-¶tabellen", "BtStandard.Hint": "Standardanordnung setzen",
    "BtSend.Caption@FormOnline": "Vantor", "BtSend.Hint@FormOnline": "Neue Anordnung zum Vantor senden",
    "Image1.Hint": "Einen Eintrag aus der Tabelle in diesen Papierkorb ziehen",
    "ListBox1.Hint": None, "listboxdw.Hint": None,
    # Analog outputs
    "FormAout.Caption": "Analogausgänge",
    "BtExit.Caption@FormAout": "ENDE", "BtExit.Hint@FormAout": "Fenster Analogausgänge schließen",
    "BtRefresh.Hint@FormAout": "Online-Anordnung vom Vantor neu laden",
    "BtSend.Caption@FormAout": "Vantor", "BtSend.Hint@FormAout": "Neue Anordnung zum Vantor senden",
    "StrInfo.Strings[0]@FormAout": "Mit \"Analogausgang\" können Sie",
    "StrInfo.Strings[1]@FormAout": "die Analogausgänge Ihres Vantor einstellen.",
    "StrInfo.Strings[2]@FormAout": "(falls eingebaut)",
    "StrInfo.Strings[4]@FormAout": "Für jeden der vier Kanäle können Sie",
    "StrInfo.Strings[5]@FormAout": "ein Signal und eine Skala wählen.",
    "StrInfo.Strings[6]@FormAout": "Der Vantor gibt 4 mA bei Signal 0 und",
    "StrInfo.Strings[7]@FormAout": "20 mA bei Signal gleich Skala aus. Höhere Signale",
    "StrInfo.Strings[8]@FormAout": "ergeben 0 mA als Fehleranzeige.",
}
for n in (3, 9, 10, 11, 12, 13):
    GERMAN[f"StrInfo.Strings[{n}]@FormAout"] = None
# The signal lists name the quantities as the instrument shows them, in every language.
for channel in range(1, 5):
    GERMAN[f"cbsignal{channel}.Hint"] = None
    GERMAN[f"cbscale{channel}.Hint"] = None
    for code in range(34):
        GERMAN[f"cbsignal{channel}.Item[{code}]"] = None

SECTION_KEYS = {
    ("FormAout", "Label1.Caption"): None,
    ("FormAout", "Label2.Caption"): None,
    ("FormAout", "Label3.Caption"): None,
    ("FormAout", "Label4.Caption"): None,
    ("FormAout", "Label5.Caption"): "Signal",
    ("FormAout", "Label6.Caption"): "Skala",
}
