/*
 * Keeps a calendar event in step with a resubmission that is inserted, changed or deleted. The
 * three free functions at the end stop at once when the setting is off; otherwise each connects a
 * client of its own, gets a current item and saves or removes it. m_file is set only by a
 * successful Connect, m_bHasItem says whether there is a current item, and m_bNew whether Save
 * adds or updates it. A step that fails ends the flow without a message to the user.
 */
#include "kalvor/documents/OutlookKalender.h"

#include "kalvor/data/ProgramLog.h"
#include "kalvor/documents/TerminDlg.h"
#include "kalvor/shell/Settings.h"

COutlookKalender::COutlookKalender() = default;

COutlookKalender::~COutlookKalender() = default;

bool COutlookKalender::Connect()
{
    auto file = std::make_unique<CCalendarFile>(CalendarFilePath().Str());
    const CalendarResult result = file->Check();
    if (!result.Ok()) {
        Log(result);
        return false;
    }
    // Kept only after the check succeeded, since the other methods take a null m_file as not
    // connected.
    m_file = std::move(file);
    return true;
}

CString COutlookKalender::CreateAppointment(long wdId)
{
    if (!m_file || wdId < 1)
        return CString();
    // Starts from a default event so that nothing of an earlier item remains, above all its start,
    // by which Save recognises a missing day.
    m_item = CalendarEvent();
    m_item.uid = CCalendarFile::NewUid();
    m_item.resubmissionId = wdId;
    m_bHasItem = true;
    m_bNew = true;
    return CString(m_item.uid);
}

bool COutlookKalender::FindAppointment(long wdId, const CString& uid)
{
    if (!m_file)
        return false;
    // The search fills a local, so a failed one leaves the current item as it was.
    CalendarEvent found;
    const CalendarResult result = m_file->Find(uid.Str(), wdId, found);
    if (!result.Ok()) {
        Log(result);
        return false;
    }
    m_item = found;
    m_bHasItem = true;
    m_bNew = false;
    return true;
}

void COutlookKalender::Release()
{
    m_bHasItem = false;
    m_file.reset();
}

void COutlookKalender::SetSubject(const CString& subject)
{
    m_item.summary = subject.Str();
}

void COutlookKalender::SetBody(const CString& body)
{
    m_item.description = body.Str();
}

void COutlookKalender::SetStart(const COleDateTime& start)
{
    // Only the day is taken: 3 May 14:30 becomes 3 May. An invalid date sets nothing, so a new
    // item keeps the default start that Save refuses.
    if (start.GetStatus() == COleDateTime::valid)
        m_item.start = {start.GetYear(), start.GetMonth(), start.GetDay()};
}

void COutlookKalender::SetReminder(bool reminder, int minutes)
{
    m_item.reminder = reminder;
    if (reminder)
        m_item.reminderMinutes = minutes;
}

bool COutlookKalender::Save()
{
    if (!m_file || !m_bHasItem)
        return false;
    if (m_item.start == CalendarDate()) {
        // An event needs its day; a resubmission without a due date gets none.
        if (IsLogFileOpen())
            WriteLogLine("Kalender: die Wiedervorlage %ld hat kein Fälligkeitsdatum, es wird kein Termin gespeichert.",
                         m_item.resubmissionId);
        return false;
    }
    const CalendarResult result = m_bNew ? m_file->Add(m_item) : m_file->Update(m_item);
    // Log itself passes over success, so the result goes to it unchecked.
    Log(result);
    if (!result.Ok())
        return false;
    // The event is in the file now: another Save has to update it instead of adding it twice, and
    // Delete accepts it from here on.
    m_bNew = false;
    return true;
}

void COutlookKalender::Display()
{
    if (m_file && m_bHasItem)
        CTerminDlg::Show(m_item, m_file->GetPath());
}

bool COutlookKalender::Delete()
{
    // A new item that was not saved yet is not in the file, so there is nothing to remove.
    if (!m_file || !m_bHasItem || m_bNew)
        return false;
    const CalendarResult result = m_file->Remove(m_item.uid, m_item.resubmissionId);
    Log(result);
    if (!result.Ok())
        return false;
    m_bHasItem = false;
    return true;
}

void COutlookKalender::Log(const CalendarResult& result) const
{
    // Not finding an event is no fault: the resubmission has none, or its number was changed by hand.
    if (result.Ok() || result.status == CalendarStatus::NotFound)
        return;
    if (IsLogFileOpen())
        WriteLogLine("Kalender: %s", result.error.c_str());
}

namespace {

// Shared by insert and update, so both write the same fields; an update also sets the reminder
// again from the settings.
void FillAppointment(COutlookKalender& kalender, const CString& stWort, const CString& notiz,
                     const COleDateTime& erledigenBis)
{
    kalender.SetSubject(stWort);
    kalender.SetBody(notiz);
    kalender.SetStart(erledigenBis);
    kalender.SetReminder(theSettings.Outlook.SetReminder != 0, theSettings.Outlook.MinutesBeforeReminding);
}

} // namespace

CString CreateResubmissionAppointment(long wdId, const CString& stWort, const CString& notiz,
                                      const COleDateTime& erledigenBis)
{
    if (theSettings.Outlook.CreateAppointment == 0)
        return CString();
    COutlookKalender kalender;
    if (!kalender.Connect())
        return CString();
    const CString uid = kalender.CreateAppointment(wdId);
    if (uid.IsEmpty())
        return CString();
    FillAppointment(kalender, stWort, notiz, erledigenBis);
    // The UID is returned only for an event that was written; otherwise the caller gets an empty
    // one.
    if (!kalender.Save())
        return CString();
    if (theSettings.Outlook.ShowAppointment != 0)
        kalender.Display();
    return uid;
}

void UpdateResubmissionAppointment(long wdId, const CString& uid, const CString& stWort, const CString& notiz,
                                   const COleDateTime& erledigenBis)
{
    if (theSettings.Outlook.CreateAppointment == 0)
        return;
    COutlookKalender kalender;
    if (!kalender.Connect() || !kalender.FindAppointment(wdId, uid))
        return;
    FillAppointment(kalender, stWort, notiz, erledigenBis);
    kalender.Save();
}

void DeleteResubmissionAppointment(long wdId, const CString& uid)
{
    if (theSettings.Outlook.CreateAppointment == 0)
        return;
    COutlookKalender kalender;
    if (kalender.Connect() && kalender.FindAppointment(wdId, uid))
        kalender.Delete();
    kalender.Release();
}
