/*
 * Parses the text of run.json into a RunRecord and finds its answers by key. Reading stops at the
 * first fault, returned as a Problem with the common prefix. Only the shape is checked here;
 * take_record later matches program and keys and has the values checked.
 */
#include "run_record.h"

#include "json.h"

namespace plot {

namespace {

Problem refused(const std::string& what)
{
    return {2, "run.json: not the record of a run of the suite: " + what};
}

} // namespace

// The first match wins if a key is repeated. The pointer goes into answers, so changing that
// vector can invalidate it.
const RecordAnswer* RunRecord::answer(const std::string& key) const
{
    for (const RecordAnswer& answer : answers)
        if (answer.key == key)
            return &answer;
    return nullptr;
}

Problem read_record(const std::string& text, RunRecord& record)
{
    // Drops anything from an earlier read; after a refusal the record may be partly filled.
    record = RunRecord{};
    Json value;
    std::string error;
    if (!parse_json(text, value, error))
        return refused(error);
    if (!value["program"].is(Json::Kind::string) || !value["answers"].is(Json::Kind::array) ||
        !value["files"].is(Json::Kind::array))
        return refused("it lacks the program, the answers or the files");
    record.program = value["program"].text;
    record.version = value["version"].text;
    for (const Json& item : value["answers"].items) {
        RecordAnswer answer;
        answer.key = item["key"].text;
        if (answer.key.empty())
            return refused("an answer without its key");
        const Json& used = item["value"];
        // An array here only marks a law; its numbers come from "law". For a single answer law
        // stays empty, which is how take_record tells the kinds apart.
        if (used.is(Json::Kind::array)) {
            // A law: the probabilities as the sampler uses them, the last what remains.
            for (const Json& probability : item["law"].items) {
                double p = 0.0;
                if (!json_real(probability, p))
                    return refused("the law " + answer.key + " holds something other than numbers");
                answer.law.push_back(p);
            }
            // take_record indexes entries 0 to 4 without checking the size.
            if (answer.law.size() != 5)
                return refused("the law " + answer.key + " without its five probabilities p(0)..p(4)");
        } else if (!json_real(used, answer.value)) {
            return refused("the answer " + answer.key + " without a number as its value");
        }
        record.answers.push_back(answer);
    }
    for (const Json& file : value["files"].items) {
        if (!file["name"].is(Json::Kind::string))
            return refused("a file without its name");
        record.files.push_back(file["name"].text);
    }
    // Every run that ends well writes its report at least.
    if (record.files.empty())
        return refused("it lists no files");
    // Notes that are not strings are skipped, not refused.
    for (const Json& note : value["notes"].items)
        if (note.is(Json::Kind::string))
            record.notes.push_back(note.text);
    return {};
}

} // namespace plot
