#pragma once
// Where the main window's message boxes go: real boxes in the viewer, stderr in a scripted
// run, a record in tests.

#include <QString>
#include <vector>

class QWidget;

namespace dl {

class MessageSink {
  public:
    enum class Buttons { Ok, OkCancel };
    virtual ~MessageSink() = default;
    // Shows a message; true when the user confirmed (OK).
    virtual bool show(const QString& caption, const QString& text,
                      Buttons buttons = Buttons::Ok) = 0;
};

// Modal message boxes over a parent window.
class BoxMessageSink : public MessageSink {
  public:
    explicit BoxMessageSink(QWidget* parent) : parent_(parent) {}
    bool show(const QString& caption, const QString& text, Buttons buttons) override;

  private:
    QWidget* parent_;
};

// Prints "caption: text" on stderr and answers with a fixed choice (scripted runs).
class StderrMessageSink : public MessageSink {
  public:
    explicit StderrMessageSink(bool answer = false) : answer_(answer) {}
    bool show(const QString& caption, const QString& text, Buttons buttons) override;

  private:
    bool answer_;
};

// Keeps every message (tests).
class RecordingMessageSink : public MessageSink {
  public:
    struct Message {
        QString caption;
        QString text;
    };
    bool show(const QString& caption, const QString& text, Buttons) override {
        messages.push_back({caption, text});
        return answer;
    }
    std::vector<Message> messages;
    bool answer = false;
};

}  // namespace dl
