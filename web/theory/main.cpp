// The theory's key numbers for the answers in the page's form, from the same theory
// library the pictures use: which regime the process is in, the chance of extinction,
// the expected size at T, and the epidemic's threshold and chance of an outbreak.
//
//   webtheory KEY VALUE ...
//
// The answers by key as the page's form holds them (a law as its comma list, entries in
// the order of the law's items, a Markov law without p(1)). What applies is chosen by
// the answers given: an offspring law with a rate is a Markov branching process, with an
// exponent a an age-dependent one; birth and death rates make a birth–death process, with
// a total population N or a capacity K an epidemic. The numbers go to standard output as
// one JSON object {"numbers": [{"name", "value", "text"}], "note"}; names use the series
// library's markup for formulas. An answer that cannot be read gives no numbers.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "theory/age_dependent.h"
#include "theory/birth_death.h"
#include "theory/branching.h"
#include "theory/epidemic.h"

namespace {

struct Answers {
    std::vector<std::string> keys;
    std::vector<std::string> values;

    const char* find(const char* key) const
    {
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key)
                return values[i].c_str();
        return nullptr;
    }
};

// A number as the dialogue reads it: the whole item, else NaN.
double number(const char* text)
{
    if (text == nullptr || *text == '\0')
        return NAN;
    char* end = nullptr;
    double value = std::strtod(text, &end);
    return *end == '\0' ? value : NAN;
}

// p(0)..p(4) from a law's comma list: four entries with p(1), three without (it is 0);
// p(4) what they leave of 1, formed as the dialogue forms it.
bool law_of(const char* text, theory::BranchingLaw& law)
{
    if (text == nullptr)
        return false;
    std::vector<double> entries;
    std::string item;
    for (const char* c = text;; ++c) {
        if (*c == ',' || *c == '\0') {
            entries.push_back(number(item.c_str()));
            item.clear();
            if (*c == '\0')
                break;
        } else {
            item += *c;
        }
    }
    if (entries.size() != 3 && entries.size() != 4)
        return false;
    law = {};
    law.p[0] = entries[0];
    std::size_t next = 1;
    if (entries.size() == 4)
        law.p[1] = entries[next++];
    law.p[2] = entries[next++];
    law.p[3] = entries[next];
    double rest = 1.0;
    for (int k = 0; k < 4; ++k)
        rest = rest - law.p[k];
    law.p[4] = rest;
    for (double p : law.p)
        if (!std::isfinite(p))
            return false;
    return true;
}

std::string json_text(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

struct Numbers {
    std::string items;
    std::string note;

    void add(const std::string& name, double value, const std::string& text = "")
    {
        char digits[40];
        std::snprintf(digits, sizeof digits, "%.6g", value);
        items += std::string(items.empty() ? "" : ",") + "{\"name\":" + json_text(name) + ",\"value\":" +
                 (std::isfinite(value) ? digits : "null") + ",\"text\":" + json_text(text) + "}";
    }
};

const char* regime(double m)
{
    return m < 1.0 ? "subcritical" : m > 1.0 ? "supercritical" : "critical";
}

// The chance that one line dies out: the smallest root q of f(s) = s in [0, 1], the limit
// of s, f(s), f(f(s)), ... from 0.
double line_extinction(const theory::BranchingLaw& law)
{
    double s = 0.0;
    for (int i = 0; i < 100000; ++i) {
        double next = theory::branching_generating_function(law, s);
        if (std::fabs(next - s) < 1e-15)
            return next;
        s = next;
    }
    return s;
}

void branching_numbers(const char* letter, const theory::BranchingLaw& law, int N0, Numbers& numbers)
{
    double m = theory::branching_law_mean(law);
    std::string p = letter;
    numbers.add("offspring mean m of " + p, m, regime(m));
    if (N0 >= 0)
        numbers.add("chance of extinction q^{N_0}", std::pow(line_extinction(law), N0),
                    "q = " + std::to_string(line_extinction(law)).substr(0, 8) + ", the smallest root of f(s) = s");
}

} // namespace

int main(int argc, char** argv)
{
    Answers answers;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strncmp(argv[i], "--", 2) != 0)
            return 2;
        answers.keys.push_back(argv[i] + 2);
        answers.values.push_back(argv[i + 1]);
    }
    Numbers numbers;
    double T = number(answers.find("T"));
    double N0_value = number(answers.find("N0"));
    int N0 = std::isfinite(N0_value) && N0_value >= 0 && N0_value <= 2147483647.0 ? static_cast<int>(N0_value) : -1;
    theory::BranchingLaw law{};
    bool has_law = law_of(answers.find("law"), law);
    double rate = number(answers.find("rate"));
    double a = number(answers.find("a"));
    double lambda = number(answers.find("birth_rate"));
    double mu = number(answers.find("death_rate"));
    double N = number(answers.find("N"));
    double K = number(answers.find("K"));

    theory::BranchingLaw p{}, q{};
    if (law_of(answers.find("p"), p) && law_of(answers.find("q"), q)) {
        bool laws = theory::is_probability_law(p) && theory::is_probability_law(q);
        if (!laws)
            numbers.note = "p or q is not a probability law: no theory applies";
        else {
            double mp = theory::branching_law_mean(p), mq = theory::branching_law_mean(q);
            numbers.add("mean m_p below K", mp, regime(mp));
            numbers.add("mean m_q from K on", mq, regime(mq));
        }
    } else if (has_law && !theory::is_probability_law(law)) {
        numbers.note = "the entries are not a probability law: no theory applies";
    } else if (has_law && std::isfinite(rate) && rate > 0) {
        branching_numbers("the law", law, N0, numbers);
        double m = theory::branching_law_mean(law);
        if (N0 >= 0 && std::isfinite(T) && T > 0) {
            numbers.add("expected size at T, N_0 e^{(m-1)λT}", theory::branching_mean(N0, rate, m, T));
            numbers.add("chance of extinction by T", theory::branching_extinct_by(law, rate, N0, T).value);
        }
    } else if (has_law && std::isfinite(a) && a > 0) {
        branching_numbers("the law", law, N0, numbers);
        float a_single = static_cast<float>(a);
        numbers.add("mean lifetime a/(a+1)", a_single / (a_single + 1.0));
        if (N0 >= 0) {
            theory::AgeDependentProcess process{a_single, law, N0};
            numbers.add("Malthusian parameter α", theory::malthusian_parameter(process),
                        "the long-run growth rate of the mean, e^{αt}");
            if (std::isfinite(T) && T > 0 && T <= 1000) {
                theory::AgeDependentMoments moments = theory::age_dependent_moments(process, T, T / 2000.0);
                numbers.add("expected size at T", theory::grid_value(moments.mean, T), "from the renewal equation");
            }
        }
    } else if (std::isfinite(lambda) && std::isfinite(mu) && lambda > 0 && mu > 0 && N0 >= 0 &&
               (std::isfinite(N) || std::isfinite(K))) {
        numbers.add("threshold ratio λ/μ", lambda / mu, lambda > mu ? "above the threshold 1" : "below the threshold 1");
        if (std::isfinite(N) && N > N0) {
            theory::OutbreakFate fate = theory::outbreak_fate(lambda, mu, N0, static_cast<int>(N), false);
            numbers.add("chance of an epidemic", fate.epidemic_probability);
            numbers.add("chance of extinction", fate.extinction_probability);
        } else {
            theory::BirthDeath early{lambda, mu};
            numbers.add("chance of no large outbreak, min(1, μ/λ)^{n_0}", theory::birth_death_extinction_limit(early, N0),
                        "while few are infected, as a linear birth–death process");
        }
    } else if (std::isfinite(lambda) && lambda > 0 && N0 >= 0 && std::isfinite(mu) && mu >= 0) {
        theory::BirthDeath process{lambda, mu};
        double drift = lambda - mu;
        numbers.add("net growth rate λ - μ", drift, drift < 0 ? "subcritical" : drift > 0 ? "supercritical" : "critical");
        numbers.add("chance of extinction", theory::birth_death_extinction_limit(process, N0));
        if (std::isfinite(T) && T > 0) {
            numbers.add("expected size at T, n_0 e^{(λ-μ)T}", theory::birth_death_mean(process, N0, T));
            numbers.add("chance of extinction by T", theory::birth_death_extinct_by(process, N0, T));
        }
    } else if (std::isfinite(lambda) && lambda > 0 && N0 >= 0 && !std::isfinite(K) && std::isfinite(T) && T > 0) {
        numbers.add("expected size at T, n_0 e^{λT}", theory::pure_birth_mean(N0, lambda, T));
    }
    std::string out = "{\"numbers\":[" + numbers.items + "],\"note\":" + json_text(numbers.note) + "}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
