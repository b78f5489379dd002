/*
 * Copies one serial status record into the state, whole and as three flags.
 */
#include "machine/vandroMachineState.h"

void VandroMachineState::setMachineState(const SerialManager::Status &record)
{
    status = record;
    doorOpen = record.doorOpen;
    chillerOff = record.chillerOff;
    limitHit = record.limitHit;
}
