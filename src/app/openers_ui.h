#pragma once
class TFormMain;

// Connects every menu item and tool button whose window exists to that window's opener.
void ConnectOpeners(TFormMain &main);
