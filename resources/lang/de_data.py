"""German texts of the measured-data windows: Files, Data Table, Flow measurement data."""

GERMAN = {
    # Files window
    "FormFiles.Caption": "Dateien",
    "BtExit.Hint@FormFiles": "Dateifenster schließen",
    "BtRefresh.Hint@FormFiles": "Tabellen vom Vantor neu laden",
    "BtSymgross.Hint": "Große Symbole",
    "BtSymKlein.Hint": "Liste",
    "BtSymDetail.Hint": "Details",
    "BtAlle.Hint": "Alle auswählen",
    "BtKeiner.Hint": "Auswahl aufheben",
    "BtSave.Hint@FormFiles": "Datei(en) speichern",
    "BtClear.Hint": "Gesamten Speicher im QMR Vantor löschen",
    "ReportView.Title[0]": "Art",
    "ReportView.Title[1]": "Nr.",
    "ReportView.Title[2]": "Datensätze",
    "ReportView.Title[3]": "Datum",
    "ReportView.Title[4]": "Datei",
    # Both data windows
    "MnDecimalComma.Caption": "Dezimalkomma",
    "MnDecimalPoint.Caption": "Dezimalpunkt",
    "StrCaption.Strings[0]": "/ Dateiname:",  # the English text's trailing blank is kept
    # Charts
    "FormChart.Caption": "Diagramm",
    "FormFlowChart.Caption": "Strömungsdiagramm",
    "BtSavePng.Caption": "Als PNG speichern",
    # Data table window
    "FormMData.Caption": "Datentabelle",
    "BtExit.Hint@FormMData": "Fenster schließen",
    "BTSave.Hint": "Tabelle als dbf-Datei speichern",
    "BtCsv.Caption": "CSV",
    "BtCsv.Hint@FormMData": "Tabelle als CSV-Datei exportieren",
    "BtChart.Caption": "Diagramm",
    "BtReport.Caption": "Protokoll…", "BtReport.Hint": "Messprotokoll als PDF-Datei schreiben",
    "BtChart.Hint@FormMData": "Messwerte als Diagramm zeigen",
    "StrInfo.Strings[0]@FormMData": "Die Datentabelle zeigt die Messdaten.",
    "StrInfo.Strings[1]@FormMData": "Mit der Speichern-Taste können Sie diese Tabelle ",
    "StrInfo.Strings[2]@FormMData": "als dbf-Datei speichern.",
    # Column titles are the table's column names in every language.
    **{f"dbGrid.Title[{i}]": None for i in range(17)},
    # Flow window
    "FormFlowData.Caption": "Strömungsmessdaten",
    "RxSpeedButton1.Caption@FormFlowData": "ENDE",
    "RxSpeedButton1.Hint@FormFlowData": "Fenster schließen",
    "BtSave.Hint@FormFlowData": "In .dbf-Datei speichern",
    "BtCsv.Hint@FormFlowData": "Strömungswerte als CSV-Datei exportieren",
    "BtChart.Hint@FormFlowData": "Strömungswerte als Diagramm zeigen",
    "StrInfo.Strings[0]@FormFlowData": "Dieses Fenster zeigt die Strömungs-",
    "StrInfo.Strings[1]@FormFlowData": "messungen in m/s mit ",
    "StrInfo.Strings[2]@FormFlowData": "Zeitstempel, Anzahl der Messungen,",
    "StrInfo.Strings[3]@FormFlowData": "Gastemperatur und Mittelwert.",
    "StrInfo.Strings[4]@FormFlowData": "Mit der Speichern-Taste speichern.",
}

SECTION_KEYS = {
    ("FormFlowData", "Label2.Caption"): "Zeit",
    ("FormFlowData", "Label3.Caption"): "Anzahl",
    ("FormFlowData", "Label4.Caption"): "TGas",
    ("FormFlowData", "Label5.Caption"): "Mittelwert",
    ("FormFlowData", "Label6.Caption"): "Liste der Messungen",
}
