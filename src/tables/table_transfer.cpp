/*
 * Opens a service exchange and sends single command lines, returning each answer.
 */
#include "tables/table_transfer.h"
#include "link/command_set.h"

void OpenServiceExchange(TGlb &glb) {
  glb.Drain();
  glb.ServiceLogin();
  glb.Drain();
}

QByteArray Exchange(TGlb &glb, const QByteArray &command) {
  glb.SendCommand(Cmd::Line(command));
  return glb.ReadAnswer();
}
