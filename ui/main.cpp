// qorv: the application start.

#include <exception>
#include <memory>

#include "qorvUnit1.h"
#include "widgets/TApplication.h"

int main(int argc, char** argv) {
  std::unique_ptr<vcl::TApplication> application;
  try {
    application = std::make_unique<vcl::TApplication>(argc, argv);
    application->CreateForm(qorvmainform);
    application->Run();
  } catch (const std::exception& error) {
    if (application) application->ShowException(error);
  }
  return 0;
}
