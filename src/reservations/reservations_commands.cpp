/*
 * Enters the six reservation command numbers in the command table, each bound to a lambda that
 * passes its own number on to ReservationCommand.
 */
#include "reservations/reservations_commands.h"

#include "reservations/reservations.h"

namespace kv::reservations {

void RegisterReservationCommands(commands::CommandTable& t) {
  for (int command : {cmd::kAddReservation, cmd::kAddReservationToday, cmd::kListReservations,
                      cmd::kPrintReservations, cmd::kAmendReservation, cmd::kDeleteReservation})
    t.Register(command, [command](store::Shop& shop) { ReservationCommand(shop, command); });
}

}  // namespace kv::reservations
