#pragma once
// The one error type the core throws for unexpected failures (an impossible date, a file
// that cannot be opened). Window handlers catch it at their boundary and show the text.
#include <QByteArray>
#include <stdexcept>

class ProgramError : public std::runtime_error {
public:
  explicit ProgramError(const QByteArray &message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  const QByteArray &Message() const { return message_; }

private:
  QByteArray message_;
};
