// A form as the counter shows them, for the accessibility check: it prints the button that
// closed it and the fields' values, so the check can tell what a screen reader user achieved.
#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "qt_ui.h"
#include "ui/form.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Nobody answering within a minute is a failure, not a hang.
  QTimer::singleShot(60000, [] { std::exit(2); });

  kv::ui::Form form;
  form.id = "FIND FILM";
  form.caption = "Find film";
  kv::ui::Field title;
  title.id = "title";
  title.label = "Film title";
  title.group = "Search";
  title.upperCase = true;
  title.limit = 30;
  form.Add(title);
  // Filled in through the accessibility interface (dictation, an on-screen keyboard).
  kv::ui::Field director;
  director.id = "director";
  director.label = "Director";
  director.group = "Search";
  director.upperCase = true;
  director.limit = 30;
  form.Add(director);
  kv::ui::Field games;
  games.id = "games";
  games.label = "Include games";
  games.kind = kv::ui::FieldKind::Check;
  form.Add(games);
  kv::ui::Field format;
  format.id = "format";
  format.label = "Format";
  format.kind = kv::ui::FieldKind::ListBox;
  format.choices = {"VHS", "DVD", "Blu-ray"};
  format.choice = 1;
  form.Add(format);
  kv::ui::Field grid;
  grid.id = "grid";
  grid.label = "Results";
  grid.kind = kv::ui::FieldKind::ListGrid;
  grid.grid = {{"12", "ALIEN", "DVD", "In"}};
  form.Add(grid);
  form.AddButton("search", "Search", true);
  form.AddButton("cancel", "Cancel");

  kv::app::QtUi ui;
  const std::string pressed = ui.Run(form);
  std::printf("pressed=%s\ntitle=%s\ndirector=%s\n", pressed.c_str(), form["title"].text.c_str(),
              form["director"].text.c_str());
  std::fflush(stdout);
  return 0;
}
